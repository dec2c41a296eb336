"""tavoli.dask on a local cluster of 1 and 2 worker processes: pictures a second, cluster start
not counted. The pictures are 1024 x 768 JPEGs made from the test pictures (a symbol pasted on a
noisy page, turned by a multiple of 90 degrees).

    /usr/bin/python3 bench/python/dask_rate.py [--build build] [--pictures 240] [--batch-size 16]
"""

import argparse
import io
import statistics
import sys
import tempfile
import time
from pathlib import Path

import numpy as np
from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parent))
from common import ROOT, grey_fixture, import_tavoli  # noqa: E402

SOURCES = ["cli/several-symbols.png", "cli/two-qr-codes.png", "qr/qr-v7-M.png",
           "oned/code128-b.png", "oned/ean13.png", "datamatrix/dmtx-32x32.png"]


def make_pictures(folder: Path, count: int) -> None:
    random = np.random.default_rng(8)
    symbols = [grey_fixture(name) for name in SOURCES]
    for index in range(count):
        page = np.clip(random.normal(200, 12, (768, 1024)), 0, 255)
        symbol = np.rot90(symbols[index % len(symbols)], index // len(symbols) % 4)
        top = int(random.integers(0, 768 - symbol.shape[0]))
        left = int(random.integers(0, 1024 - symbol.shape[1]))
        page[top : top + symbol.shape[0], left : left + symbol.shape[1]] = symbol * 0.8 + 30
        buffer = io.BytesIO()
        Image.fromarray(page.astype(np.uint8)).save(buffer, "JPEG", quality=90)
        (folder / f"picture-{index:04}.jpg").write_bytes(buffer.getvalue())


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, default=ROOT / "build")
    parser.add_argument("--pictures", type=int, default=240)
    parser.add_argument("--batch-size", type=int, default=16)
    parser.add_argument("--rounds", type=int, default=3)
    arguments = parser.parse_args()
    import_tavoli(arguments.build)
    import distributed
    import tavoli.dask

    with tempfile.TemporaryDirectory() as folder:
        make_pictures(Path(folder), arguments.pictures)
        for workers in (1, 2):
            with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                          dashboard_address=":0", silence_logs=40) as cluster, \
                    distributed.Client(cluster) as client:
                tavoli.dask.scan_paths(folder, client=client, batch_size=arguments.batch_size)
                runs = []
                for _ in range(arguments.rounds):
                    began = time.perf_counter()
                    records = tavoli.dask.scan_paths(folder, client=client,
                                                     batch_size=arguments.batch_size)
                    runs.append(time.perf_counter() - began)
                read = sum(1 for r in records if r.get("text"))
                median = statistics.median(runs)
                print(f"{workers} worker(s): {arguments.pictures / median:6.1f} pictures/s "
                      f"({median:.2f} s for {arguments.pictures}; {read} symbols read)")


if __name__ == "__main__":
    main()
