"""NumPy arrays of every layout the reader takes, in place or copied, and the ones it refuses."""

import numpy as np
import pytest

import tavoli
from conftest import grey_array, summary

EXPECTED = {("QR_CODE", "Tavoli first"), ("QR_CODE", "Tavoli second")}


@pytest.fixture(scope="module")
def grey():
    return grey_array("cli/two-qr-codes.png")


def texts(barcodes):
    return {(b.format.name, b.text) for b in barcodes}


def colour(grey, channels):
    # Distinct channels, so that a mixed-up channel order would change the grey the engine sees.
    red = grey
    green = (grey // 2 + 64).astype(np.uint8)
    blue = (255 - grey // 4).astype(np.uint8)
    planes = [red, green, blue] + ([np.full_like(grey, 77)] if channels == 4 else [])
    return np.ascontiguousarray(np.stack(planes, axis=2))


def test_packed_arrays_of_each_channel_count_read_the_symbols(grey):
    reference = tavoli.read_barcodes(grey)
    assert texts(reference) == EXPECTED
    cases = {
        "(h, w, 1)": grey[:, :, np.newaxis],
        "read-only": np.frombuffer(grey.tobytes(), dtype=np.uint8).reshape(grey.shape),
        "padded rows": np.pad(grey, ((0, 0), (0, 13)), constant_values=255)[:, : grey.shape[1]],
    }
    for name, array in cases.items():
        assert summary(tavoli.read_barcodes(array)) == summary(reference), name
    for channels in (3, 4):
        rgb = colour(grey, channels)
        assert texts(tavoli.read_barcodes(rgb)) == EXPECTED, channels


def test_any_strides_read_as_their_packed_copy(grey):
    rgb = colour(grey, 3)
    wide = np.repeat(np.repeat(grey, 2, axis=0), 2, axis=1)
    cases = {
        "flipped both ways": (grey[::-1, ::-1], "RGB"),
        "transposed": (grey.T, "RGB"),
        "Fortran order": (np.asfortranarray(grey), "RGB"),
        "every second pixel and row": (wide[::2, ::2], "RGB"),
        "channels reversed in place": (rgb[:, :, ::-1], "BGR"),
        "planes (channel-last view of channel-first data)": (
            np.ascontiguousarray(rgb.transpose(2, 0, 1)).transpose(1, 2, 0),
            "RGB",
        ),
        "RGB of an RGBA array": (colour(grey, 4)[:, :, :3], "RGB"),
        "one column": (grey[:, 40:41], "RGB"),
    }
    for name, (array, order) in cases.items():
        packed = np.ascontiguousarray(array)
        got = tavoli.read_barcodes(array, channel_order=order)
        assert summary(got) == summary(tavoli.read_barcodes(packed, channel_order=order)), name
    assert texts(tavoli.read_barcodes(grey[::-1, ::-1])) == EXPECTED


def test_channel_order_names_the_bytes_of_each_pixel(grey):
    for channels in (3, 4):
        rgb = colour(grey, channels)
        bgr = np.ascontiguousarray(rgb[:, :, [2, 1, 0] + ([3] if channels == 4 else [])])
        expected = summary(tavoli.read_barcodes(rgb))
        assert summary(tavoli.read_barcodes(bgr, channel_order="BGR")) == expected
        assert summary(tavoli.read_barcodes(bgr, channel_order="bgr")) == expected


def test_nothing_to_read_gives_an_empty_list(grey):
    cases = {
        "no rows": np.zeros((0, 10), np.uint8),
        "no columns": np.zeros((10, 0, 3), np.uint8),
        "one pixel": np.zeros((1, 1), np.uint8),
        "blank": np.full((200, 300), 255, np.uint8),
        # Broadcast arrays claim sizes they do not hold; nothing may be allocated for them.
        "broadcast beyond every limit": np.broadcast_to(np.uint8(255), (2**31, 2**31)),
        "broadcast within the limits": np.broadcast_to(np.uint8(255), (3000, 4000)),
        "side above the engine's limit": np.broadcast_to(np.uint8(255), (1, 40000)),
    }
    for name, array in cases.items():
        assert tavoli.read_barcodes(array) == [], name
    assert tavoli.read_barcodes(grey, max_pixels=grey.size - 1) == []
    assert texts(tavoli.read_barcodes(grey, max_pixels=grey.size)) == EXPECTED


@pytest.mark.parametrize(
    "array, error, words",
    [
        (np.zeros((20, 20), np.float64), TypeError, "uint8 pixels, not float64"),
        (np.zeros((20, 20), np.int16), TypeError, "uint8 pixels, not int16"),
        (np.zeros((20, 20), bool), TypeError, "uint8 pixels, not bool"),
        (np.zeros(400, np.uint8), ValueError, "not (400,)"),
        (np.zeros((20, 20, 2), np.uint8), ValueError, "not (20, 20, 2)"),
        (np.zeros((2, 20, 20, 3), np.uint8), ValueError, "not (2, 20, 20, 3)"),
        ([[0, 255], [255, 0]], TypeError, "not list"),
        (object(), TypeError, "not object"),
    ],
)
def test_arrays_it_cannot_read_are_refused_with_the_reason(array, error, words):
    with pytest.raises(error, match=words.replace("(", r"\(").replace(")", r"\)")):
        tavoli.read_barcodes(array)


def test_channel_order_must_be_rgb_or_bgr(grey):
    with pytest.raises(ValueError, match="channel_order must be 'RGB' or 'BGR', not 'GBR'"):
        tavoli.read_barcodes(colour(grey, 3), channel_order="GBR")


def test_objects_with_the_array_interface_are_read(grey):
    class Wrapped:
        def __init__(self, array):
            self.__array_interface__ = array.__array_interface__
            self.keep = array

    assert texts(tavoli.read_barcodes(Wrapped(grey))) == EXPECTED
