"""Tavoli: reads QR Code, Data Matrix and linear barcodes from pictures.

>>> import tavoli
>>> for barcode in tavoli.read_barcodes("label.png"):
...     print(barcode.format.name, barcode.text)

read_barcodes() takes a NumPy array, a PIL image, the bytes of a picture file or a path.
tavoli.dask scans many files on a Dask cluster.
"""

from __future__ import annotations

import errno
import os
from typing import Any, Iterable, List, Optional, Union

import numpy as np

from ._tavoli import (
    Barcode,
    BarcodeFormat,
    ImageLoadError,
    ReaderOptions,
    __version__,
)
from . import _tavoli

__all__ = [
    "Barcode",
    "BarcodeFormat",
    "ImageLoadError",
    "read_barcodes",
    "reader_options",
    "__version__",
]

FormatLike = Union[BarcodeFormat, str]


def _format_of(value: FormatLike) -> BarcodeFormat:
    if isinstance(value, BarcodeFormat):
        return value
    if isinstance(value, str):
        found = _tavoli.format_from_name(value)
        if found is None:
            raise ValueError(
                f"unknown format {value!r}; the formats are {_tavoli.format_names()}"
            )
        return found
    raise TypeError(
        f"a format is a tavoli.BarcodeFormat or its name, not {type(value).__name__}"
    )


def _whole_numbers(name: str, values: Optional[Iterable[int]], allowed=None) -> List[int]:
    if values is None:
        return []
    if isinstance(values, int):
        values = [values]
    numbers = []
    for value in values:
        if isinstance(value, bool) or not isinstance(value, int):
            raise TypeError(f"{name} holds whole numbers, not {type(value).__name__}")
        if value < 1 or value > 2**31 - 1 or (allowed is not None and value not in allowed):
            wanted = " or ".join(map(str, allowed)) if allowed else "from 1 to 2147483647"
            raise ValueError(f"{name}: {value} is not {wanted}")
        numbers.append(value)
    return numbers


def reader_options(
    *,
    formats: Union[None, FormatLike, Iterable[FormatLike]] = None,
    try_harder: bool = False,
    pure: bool = False,
    try_inverted: bool = True,
    character_set: Optional[str] = None,
    code39_check_digit: bool = False,
    code39_extended: bool = False,
    codabar_check_digit: bool = False,
    codabar_strip_start_stop: bool = False,
    gs1: bool = False,
    itf_lengths: Optional[Iterable[int]] = None,
    ean_add_on_lengths: Optional[Iterable[int]] = None,
    max_symbols: int = 0,
    max_pixels: Optional[int] = None,
) -> ReaderOptions:
    """Checks read_barcodes' keyword options and gathers them (see read_barcodes)."""
    options = ReaderOptions()
    if formats is not None:
        if isinstance(formats, (str, BarcodeFormat)):
            formats = [formats]
        chosen: List[BarcodeFormat] = []
        for value in formats:
            format_ = _format_of(value)
            if format_ not in chosen:
                chosen.append(format_)
        options.formats = chosen
    options.try_harder = bool(try_harder)
    options.pure = bool(pure)
    options.try_inverted = bool(try_inverted)
    if character_set is not None:
        if not isinstance(character_set, str):
            raise TypeError("character_set is a name such as 'ISO-8859-1'")
        options.character_set = character_set
    options.code39_check_digit = bool(code39_check_digit)
    options.code39_extended = bool(code39_extended)
    options.codabar_check_digit = bool(codabar_check_digit)
    options.codabar_strip_start_stop = bool(codabar_strip_start_stop)
    options.gs1 = bool(gs1)
    options.itf_lengths = _whole_numbers("itf_lengths", itf_lengths)
    options.ean_add_on_lengths = _whole_numbers(
        "ean_add_on_lengths", ean_add_on_lengths, allowed=(2, 5)
    )
    if isinstance(max_symbols, bool) or not isinstance(max_symbols, int):
        raise TypeError("max_symbols is a whole number (0 for all)")
    if max_symbols < 0 or max_symbols > 2**31 - 1:
        raise ValueError(f"max_symbols must be 0 (all) or more, not {max_symbols}")
    options.max_symbols = max_symbols
    if max_pixels is not None:
        if isinstance(max_pixels, bool) or not isinstance(max_pixels, int):
            raise TypeError("max_pixels is a whole number")
        if max_pixels < 1 or max_pixels > 2**63 - 1:
            raise ValueError(f"max_pixels must be 1 or more, not {max_pixels}")
        options.max_pixels = max_pixels
    return options


def _pil_image_class():
    try:
        from PIL import Image
    except ImportError:
        return None
    return Image.Image


def _array_of_pil(image: Any):
    """The PIL image as a uint8 array the reader takes: grey stays grey, anything with
    transparency is laid over white (as the file loader does), the rest becomes RGB."""
    from PIL import Image

    if image.mode == "L":
        return np.asarray(image)
    has_alpha = image.mode in ("RGBA", "LA", "PA", "La", "RGBa") or (
        image.mode == "P" and "transparency" in image.info
    )
    if has_alpha:
        rgba = image.convert("RGBA")
        white = Image.new("RGBA", rgba.size, (255, 255, 255, 255))
        return np.asarray(Image.alpha_composite(white, rgba).convert("RGB"))
    if image.mode in ("1", "I", "I;16", "I;16B", "I;16L", "F"):
        return np.asarray(image.convert("L"))
    return np.asarray(image.convert("RGB"))


def read_barcodes(
    image: Any,
    *,
    channel_order: str = "RGB",
    formats: Union[None, FormatLike, Iterable[FormatLike]] = None,
    try_harder: bool = False,
    pure: bool = False,
    try_inverted: bool = True,
    character_set: Optional[str] = None,
    code39_check_digit: bool = False,
    code39_extended: bool = False,
    codabar_check_digit: bool = False,
    codabar_strip_start_stop: bool = False,
    gs1: bool = False,
    itf_lengths: Optional[Iterable[int]] = None,
    ean_add_on_lengths: Optional[Iterable[int]] = None,
    max_symbols: int = 0,
    max_pixels: Optional[int] = None,
) -> List[Barcode]:
    """Reads every barcode in a picture; returns a list of Barcode, empty when none is found.

    image: one of
      - a uint8 NumPy array of shape (h, w) (grey), (h, w, 1), (h, w, 3) or (h, w, 4), any
        strides (read in place when the rows are packed, copied otherwise); colour channels
        in ``channel_order`` ("RGB" or "BGR", as OpenCV gives), a fourth channel ignored;
      - a PIL image (grey, colour, palette; transparency laid over white);
      - bytes, bytearray or memoryview holding a JPEG, PNG, GIF, BMP or PNM file;
      - a path (str or os.PathLike) to such a file.

    The options mirror tavoli-scan's, with its defaults:
      formats: a BarcodeFormat, a name ("QR_CODE", or a -f spelling such as "qr", "ean13")
        or several of them; None for every format.
      try_harder: spend more time (every pass, turned linear symbols).
      pure: the picture holds one unrotated symbol and nothing else.
      try_inverted: also look for light symbols on a dark ground (on by default, as in the CLI).
      character_set: character set of byte data that does not state its own ("ISO-8859-1").
      code39_check_digit, code39_extended: Code 39 check character, full ASCII.
      codabar_check_digit: Codabar modulo-16 check character (verified, left out).
      codabar_strip_start_stop: leave Codabar's start/stop characters out of the text.
      gs1: Code 128 symbols are GS1-128.
      itf_lengths: ITF lengths to accept. ean_add_on_lengths: EAN/UPC symbols must carry an
        add-on of one of these lengths (2, 5).
      max_symbols: stop after this many symbols (0 for all).
      max_pixels: larger pictures are not read (an empty list); default 100 000 000.

    Raises TypeError for an image of another type or a non-uint8 array, ValueError for an
    array of another shape and for bad options, FileNotFoundError for a missing path, and
    tavoli.ImageLoadError (a ValueError) for bytes or a file that are not a picture it can
    decode. The GIL is released while the picture is read, so threads read in parallel.
    """
    options = reader_options(
        formats=formats,
        try_harder=try_harder,
        pure=pure,
        try_inverted=try_inverted,
        character_set=character_set,
        code39_check_digit=code39_check_digit,
        code39_extended=code39_extended,
        codabar_check_digit=codabar_check_digit,
        codabar_strip_start_stop=codabar_strip_start_stop,
        gs1=gs1,
        itf_lengths=itf_lengths,
        ean_add_on_lengths=ean_add_on_lengths,
        max_symbols=max_symbols,
        max_pixels=max_pixels,
    )
    return _read(image, channel_order, options)


def _read(image: Any, channel_order: str, options: ReaderOptions) -> List[Barcode]:
    if isinstance(image, (str, os.PathLike)):
        return _read_path(image, options)
    if isinstance(image, (bytes, bytearray, memoryview)):
        data = memoryview(image)
        if not data.c_contiguous:
            data = memoryview(data.tobytes())
        return _tavoli.read_encoded(data, options)
    pil_image = _pil_image_class()
    if pil_image is not None and isinstance(image, pil_image):
        return _tavoli.read_array(_array_of_pil(image), "RGB", options)
    if not isinstance(channel_order, str):
        raise TypeError("channel_order is 'RGB' or 'BGR'")
    if isinstance(image, np.ndarray):
        return _tavoli.read_array(image, channel_order.upper(), options)
    if hasattr(image, "__array_interface__") or hasattr(image, "__array__"):
        return _tavoli.read_array(np.asarray(image), channel_order.upper(), options)
    raise TypeError(
        "read_barcodes() reads a NumPy array, a PIL image, the bytes of a picture file or a "
        f"path, not {type(image).__name__}"
    )


def _read_path(path: Union[str, os.PathLike], options: ReaderOptions) -> List[Barcode]:
    path = os.fspath(path)
    if isinstance(path, str):
        path = os.fsencode(path)
    if not os.path.exists(path):
        raise FileNotFoundError(errno.ENOENT, "no such picture file", os.fsdecode(path))
    if os.path.isdir(path):
        raise IsADirectoryError(errno.EISDIR, "a directory, not a picture file", os.fsdecode(path))
    return _tavoli.read_file(path, options)
