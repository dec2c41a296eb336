"""Pictures given as PIL images, encoded bytes and paths, and the errors each can raise."""

import io
import os
import pathlib

import numpy as np
import pytest
from PIL import Image

import tavoli
from conftest import fixture_path, summary

SEVERAL = "cli/several-symbols.png"
SEVERAL_TEXTS = {
    ("QR_CODE", "Tavoli first"),
    ("DATA_MATRIX", "Data Matrix ECC 200"),
    ("EAN_13", "5901234123457"),
}


def texts(barcodes):
    return {(b.format.name, b.text) for b in barcodes}


def test_pil_images_of_every_mode_read_alike():
    with Image.open(fixture_path(SEVERAL)) as opened:
        grey = opened.convert("L")
    rgb = grey.convert("RGB")
    # Transparent pixels are laid over white, as the file loader does: a symbol drawn in the
    # alpha channel alone reads as dark on white.
    alpha = Image.new("RGBA", grey.size, (0, 0, 0, 0))
    alpha.putalpha(Image.eval(grey, lambda v: 255 - v))
    cases = {
        "L": grey,
        "RGB": rgb,
        "RGBA": rgb.convert("RGBA"),
        "alpha only": alpha,
        "P": rgb.convert("P"),
        "1": grey.point(lambda v: 255 if v > 128 else 0).convert("1"),
        "I;16": grey.convert("I"),
        "CMYK": rgb.convert("CMYK"),
        "LA": grey.convert("LA"),
    }
    for mode, image in cases.items():
        assert texts(tavoli.read_barcodes(image)) == SEVERAL_TEXTS, mode
    assert summary(tavoli.read_barcodes(rgb)) == summary(tavoli.read_barcodes(np.asarray(rgb)))


def test_encoded_bytes_in_any_buffer_read_as_the_file():
    data = fixture_path(SEVERAL).read_bytes()
    expected = summary(tavoli.read_barcodes(str(fixture_path(SEVERAL))))
    scattered = np.zeros(2 * len(data), np.uint8)
    scattered[::2] = np.frombuffer(data, np.uint8)
    jpeg = io.BytesIO()
    with Image.open(fixture_path(SEVERAL)) as image:
        image.convert("L").save(jpeg, "JPEG", quality=95)
    cases = {
        "bytes": data,
        "bytearray": bytearray(data),
        "memoryview": memoryview(data),
        "non-contiguous memoryview": memoryview(scattered)[::2],
    }
    for name, buffer in cases.items():
        assert summary(tavoli.read_barcodes(buffer)) == expected, name
    assert texts(tavoli.read_barcodes(jpeg.getvalue())) == SEVERAL_TEXTS


def test_paths_as_str_and_pathlike():
    path = fixture_path(SEVERAL)
    for given in (str(path), path, pathlib.PurePath(path)):
        assert texts(tavoli.read_barcodes(given)) == SEVERAL_TEXTS, type(given)


def test_pdf_pages_render_through_the_module_beside_the_extension():
    # The first page is blank: an empty list, not an ImageLoadError naming the missing renderer.
    assert tavoli.read_barcodes(fixture_path("formats/two-pages.pdf")) == []


def test_what_cannot_be_read_raises_a_clear_error(tmp_path):
    missing = tmp_path / "missing.png"
    with pytest.raises(FileNotFoundError, match="no such picture file") as caught:
        tavoli.read_barcodes(missing)
    assert caught.value.filename == str(missing)
    with pytest.raises(IsADirectoryError):
        tavoli.read_barcodes(tmp_path)
    text_file = fixture_path("cli/not-a-picture.txt")
    cases = {
        "text file": text_file,
        "truncated PNG file": fixture_path("hostile/truncated.png"),
        "declared size above the limit": fixture_path("hostile/declared-100000x100000.png"),
        "empty bytes": b"",
        "garbage bytes": b"\x89PNG\r\n\x1a\n" + bytes(range(256)),
        "truncated JPEG bytes": fixture_path("hostile/truncated.jpg").read_bytes(),
    }
    for name, source in cases.items():
        with pytest.raises(tavoli.ImageLoadError) as caught:
            tavoli.read_barcodes(source)
        assert str(caught.value), name
        assert isinstance(caught.value, ValueError)
    with pytest.raises(tavoli.ImageLoadError, match=str(text_file)):
        tavoli.read_barcodes(text_file)


def test_hostile_files_give_nothing_or_an_error_never_a_crash():
    for path in sorted(fixture_path("hostile").iterdir()):
        if path.suffix in (".py", ".md"):
            continue
        try:
            tavoli.read_barcodes(path, try_harder=True)
        except tavoli.ImageLoadError:
            pass
