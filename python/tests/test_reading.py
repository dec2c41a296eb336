"""Options as tavoli-scan has them, what a Barcode holds, and reads on several threads."""

import pickle
import threading

import pytest

import tavoli
from conftest import fixture_path, grey_array, summary


def names(barcodes):
    return [(b.format.name, b.text) for b in barcodes]


def test_formats_choose_the_readers(several):
    everything = names(tavoli.read_barcodes(several))
    assert sorted(everything) == [
        ("DATA_MATRIX", "Data Matrix ECC 200"),
        ("EAN_13", "5901234123457"),
        ("QR_CODE", "Tavoli first"),
    ]
    cases = {
        "one enum member": (tavoli.BarcodeFormat.QR_CODE, {"QR_CODE"}),
        "own name": ("DATA_MATRIX", {"DATA_MATRIX"}),
        "command-line spellings": (["ean13", "qr"], {"EAN_13", "QR_CODE"}),
        "repeated": (["QR", "QR_CODE", tavoli.BarcodeFormat.QR_CODE], {"QR_CODE"}),
        "a format not present": ("CODE_39", set()),
    }
    for name, (formats, expected) in cases.items():
        got = tavoli.read_barcodes(several, formats=formats)
        assert {b.format.name for b in got} == expected, name
        assert len(got) == len(expected), name


def test_max_symbols_stops_early(several):
    everything = tavoli.read_barcodes(several)
    for count in (1, 2, 3, 4):
        got = tavoli.read_barcodes(several, max_symbols=count)
        assert summary(got) == summary(everything[:count])


def test_light_on_dark_symbols_are_read_unless_inversion_is_off():
    path = fixture_path("cli/light-on-dark-qr.png")
    assert names(tavoli.read_barcodes(path)) == [("QR_CODE", "Light on dark")]
    assert tavoli.read_barcodes(path, try_inverted=False) == []


def test_add_on_and_gs1_options():
    addon = fixture_path("oned/ean13-addon5.png")
    found = tavoli.read_barcodes(addon)
    assert found and found[0].add_on and found[0].symbology_identifier == "]E3"
    assert tavoli.read_barcodes(addon, ean_add_on_lengths=[2]) == []
    assert len(tavoli.read_barcodes(addon, ean_add_on_lengths=[5])) == 1
    plain = fixture_path("oned/ean13.png")
    assert tavoli.read_barcodes(plain, ean_add_on_lengths=[2, 5]) == []
    gs1 = tavoli.read_barcodes(fixture_path("cli/gs1-qr.png"))
    assert gs1[0].gs1 and gs1[0].symbology_identifier == "]Q3"
    assert gs1[0].text == "010950110153000310AB1\x1d21X"


@pytest.mark.parametrize(
    "options, error, words",
    [
        ({"formats": "QR-CODEX"}, ValueError, "unknown format 'QR-CODEX'; the formats are QR_CODE"),
        ({"formats": [2048]}, TypeError, "not int"),
        ({"ean_add_on_lengths": [3]}, ValueError, "3 is not 2 or 5"),
        ({"itf_lengths": [0]}, ValueError, "itf_lengths: 0"),
        ({"itf_lengths": ["14"]}, TypeError, "not str"),
        ({"max_symbols": -1}, ValueError, "max_symbols"),
        ({"max_symbols": 1.5}, TypeError, "max_symbols"),
        ({"max_pixels": 0}, ValueError, "max_pixels"),
        ({"character_set": "NO-SUCH-SET"}, ValueError, "NO-SUCH-SET"),
        ({"character_set": 8859}, TypeError, "character_set"),
        ({"colour": True}, TypeError, "colour"),
    ],
)
def test_bad_options_are_refused_whatever_the_picture(options, error, words):
    for picture in (grey_array("cli/blank.pgm"), grey_array("cli/two-qr-codes.png")):
        with pytest.raises(error, match=words):
            tavoli.read_barcodes(picture, **options)


def test_a_barcode_holds_what_the_symbol_says():
    parts = tavoli.read_barcodes(fixture_path("cli/structured-append.png"))
    assert [b.structured_append for b in parts] == [
        {"index": 1, "total": 3, "parity": 81},
        {"index": 2, "total": 3, "parity": 81},
        {"index": 3, "total": 3, "parity": 81},
        {"index": 0, "total": 3, "parity": 81, "joined": [1, 2, 3]},
    ]
    joined = parts[-1]
    assert joined.text == "Tavoli structured append parts joined"
    first = parts[0]
    assert first.format == tavoli.BarcodeFormat.QR_CODE
    assert first.ec_level == "L" and first.symbology_identifier == "]Q1"
    assert first.position == ((16.0, 16.0), (100.0, 16.0), (100.0, 100.0), (16.0, 100.0))
    assert len(first.points) == 3 and all(len(p) == 2 for p in first.points)
    assert isinstance(first.bytes, bytes) and first.bytes
    assert repr(first) == "<Barcode QR_CODE 'Tavoli structur' at (16,16)>"
    long = tavoli.read_barcodes(fixture_path("qr/qr-v10-L.png"))[0]
    assert repr(long).endswith("...' at (%d,%d)>" % tuple(round(v) for v in long.position[0]))
    latin1 = tavoli.read_barcodes(fixture_path("cli/latin1-bytes-qr.png"))[0]
    assert latin1.text == "café!" and latin1.byte_segments == [b"caf\xe9!"]
    with pytest.raises(AttributeError):
        first.text = "changed"


def test_barcodes_survive_pickling():
    found = tavoli.read_barcodes(fixture_path("cli/structured-append.png"))
    found += tavoli.read_barcodes(fixture_path("oned/ean13-addon5.png"))
    fields = [
        "format", "text", "bytes", "position", "points", "orientation", "ec_level", "add_on",
        "symbology_identifier", "gs1", "structured_append", "byte_segments", "issue_number",
        "suggested_price", "possible_country", "character_set_fallback",
    ]
    for barcode in found:
        copy = pickle.loads(pickle.dumps(barcode))
        for field in fields:
            assert getattr(copy, field) == getattr(barcode, field), field


def test_threads_reading_at_once_get_the_results_of_one(several):
    pictures = [several, grey_array("cli/two-qr-codes.png"), fixture_path("oned/code128-b.png")]
    expected = [summary(tavoli.read_barcodes(p)) for p in pictures]
    results = {}
    start = threading.Barrier(4)

    def work(worker):
        start.wait()
        results[worker] = [
            summary(tavoli.read_barcodes(pictures[(worker + i) % 3])) for i in range(9)
        ]

    threads = [threading.Thread(target=work, args=(n,)) for n in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for worker in range(4):
        assert results[worker] == [expected[(worker + i) % 3] for i in range(9)]
