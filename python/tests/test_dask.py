"""tavoli.dask on a local cluster of two worker processes: the records of a few hundred files
equal tavoli-scan --json's on the same files."""

import io
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest
from PIL import Image, ImageOps

from conftest import fixture_path

distributed = pytest.importorskip("distributed")
import tavoli.dask  # noqa: E402  (after the skip: needs dask)

SCAN = os.environ.get("TAVOLI_SCAN") or str(
    Path(__file__).resolve().parents[2] / "build" / "bin" / "tavoli-scan"
)
SOURCES = [
    "cli/several-symbols.png",
    "cli/two-qr-codes.png",
    "qr/qr-v2-M.png",
    "oned/code128-b.png",
    "oned/ean13.png",
    "datamatrix/dmtx-32x32.png",
]
TRANSFORMS = {
    "plain": lambda image: image,
    "turned-90": lambda image: image.rotate(90, expand=True),
    "turned-180": lambda image: image.rotate(180),
    "mirrored": ImageOps.mirror,
    "bordered": lambda image: ImageOps.expand(image, border=24, fill=255),
    "halved": lambda image: image.resize((image.width // 2, image.height // 2)),
    "dimmed": lambda image: image.point(lambda v: 60 + v * 3 // 5),
    "inverted": ImageOps.invert,
}


@pytest.fixture(scope="module")
def pictures(tmp_path_factory):
    """240 pictures (6 sources, 8 transforms, PNG and JPEG, 2 or 3 copies) in nested folders,
    plus a blank picture and a file that is not a picture."""
    root = tmp_path_factory.mktemp("pictures")
    for source in SOURCES:
        with Image.open(fixture_path(source)) as opened:
            grey = opened.convert("L")
        stem = Path(source).stem
        for name, transform in TRANSFORMS.items():
            picture = transform(grey)
            encoded = {}
            for suffix, options in ((".png", {}), (".jpg", {"quality": 92})):
                buffer = io.BytesIO()
                picture.save(buffer, "PNG" if suffix == ".png" else "JPEG", **options)
                encoded[suffix] = buffer.getvalue()
            for copy in range(5):
                suffix = ".png" if copy % 2 == 0 else ".jpg"
                folder = root / f"batch-{copy}"
                folder.mkdir(exist_ok=True)
                (folder / f"{stem}-{name}{suffix}").write_bytes(encoded[suffix])
    (root / "blank.pgm").write_bytes(fixture_path("cli/blank.pgm").read_bytes())
    (root / "broken.png").write_bytes(fixture_path("cli/corrupt.png").read_bytes())
    (root / "notes.txt").write_text("not searched: not a picture suffix")
    return root


@pytest.fixture(scope="module")
def cluster():
    with distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, dashboard_address=":0"
    ) as local:
        yield local


def command_line(files):
    if not os.access(SCAN, os.X_OK):
        pytest.skip(f"tavoli-scan not built at {SCAN}")
    done = subprocess.run([SCAN, "--json", "-j", "2", *files], capture_output=True, check=False)
    return done.stdout.decode("utf-8"), done.returncode


def test_cluster_records_equal_the_command_line(pictures, cluster):
    files = tavoli.dask.expand_paths([pictures])
    assert len(files) == 242 and not any(f.endswith(".txt") for f in files)
    expected_text, _ = command_line(files)
    expected = [json.loads(line) for line in expected_text.splitlines()]
    with distributed.Client(cluster) as client:
        records = tavoli.dask.scan_paths([pictures], client=client, batch_size=16)
    assert [(r["file"], r.get("format"), r.get("text"), r.get("position")) for r in records] == [
        (r["file"], r.get("format"), r.get("text"), r.get("position")) for r in expected
    ]
    assert records == expected
    read = [r for r in records if r.get("text")]
    assert len(read) > 300 and {r["format"] for r in read} >= {"QR_CODE", "EAN_13", "CODE_128"}
    assert any("error" in r for r in records) and any(r.get("text", "") is None for r in records)

    out = io.StringIO()
    assert tavoli.dask.write_json_lines(records, out) == len(records)
    # Equal as JSON; a float's last digit may be spelt differently (both spellings round-trip).
    assert [json.loads(line) for line in out.getvalue().splitlines()] == expected
    frame = tavoli.dask.to_dataframe(records)
    assert len(frame) == len(records)
    assert {"file", "format", "text", "position", "error"} <= set(frame.columns)


def test_options_and_a_scheduler_address_reach_the_workers(pictures, cluster):
    folder = pictures / "batch-0"
    records = tavoli.dask.scan_paths(
        folder, scheduler=cluster.scheduler_address, batch_size=5, formats=["QR"],
        try_inverted=False, max_symbols=1,
    )
    files = tavoli.dask.expand_paths(folder)
    assert [r["file"] for r in records] == files  # one record a file: at most one symbol each
    assert {r.get("format") for r in records} <= {"QR_CODE", None}
    inverted = [r for r in records if "-inverted" in r["file"]]
    assert inverted and all(r["text"] is None for r in inverted)
    with distributed.Client(cluster):  # the default client, when none is named
        assert tavoli.dask.scan_paths(folder, batch_size=5, formats=["QR"], try_inverted=False,
                                      max_symbols=1) == records
    with pytest.raises(ValueError, match="unknown format"):
        tavoli.dask.scan_paths(folder, scheduler=cluster.scheduler_address, formats=["QRX"])


def test_the_command_prints_what_tavoli_scan_prints(pictures):
    folder = pictures / "batch-1"
    files = tavoli.dask.expand_paths(folder)
    expected_text, expected_status = command_line(files)
    done = subprocess.run(
        [sys.executable, "-m", "tavoli.dask", "--local-workers", "2", "--batch-size", "7",
         str(folder)],
        capture_output=True, check=False,
    )
    assert done.stdout.decode("utf-8") == expected_text, done.stderr.decode()
    assert done.returncode == expected_status
