"""What the Python module costs on top of the C++ call: readBarcodes on one 1600 x 1200 grey
picture through tavoli_bench (BM_readBarcodes_PgmFile) and through tavoli.read_barcodes on a
NumPy array of the same pixels.

Two measures: instructions per read, counted by cachegrind as the difference between runs with
more and fewer reads (so start-up, imports and loading cancel out; stable under load), and CPU
time per read, C++ and Python runs interleaved, medians (noisy when other work shares the cores).

    /usr/bin/python3 bench/python/overhead.py [--build build] [--repetitions 5]
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from common import ROOT, import_tavoli, scene  # noqa: E402


def cpp_milliseconds(bench: Path, pgm: Path, repetitions: int) -> float:
    done = subprocess.run(
        [str(bench), "--benchmark_filter=^BM_readBarcodes_PgmFile$", "--benchmark_format=json",
         f"--benchmark_repetitions={repetitions}", "--benchmark_min_time=1"],
        env={**os.environ, "TAVOLI_BENCH_PGM": str(pgm)}, capture_output=True, check=True,
        text=True,
    )
    runs = [b for b in json.loads(done.stdout)["benchmarks"] if b.get("run_type") == "iteration"]
    if not runs or any(b.get("error_occurred") for b in runs):
        sys.exit(f"tavoli_bench failed: {done.stdout[-500:]}")
    scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[runs[0]["time_unit"]]
    return statistics.median(b["cpu_time"] * scale for b in runs)


def instructions(command, env=None) -> int:
    done = subprocess.run(
        ["valgrind", "--tool=cachegrind", "--cache-sim=no", "--cachegrind-out-file=/dev/null",
         *command], env={**os.environ, **(env or {})}, capture_output=True, check=True, text=True,
    )
    return int(re.search(r"I\s+refs:\s+([\d,]+)", done.stderr).group(1).replace(",", ""))


# Reads the PGM into an array and reads it `reads` times; run under cachegrind.
PYTHON_READS = """
import sys
sys.path.insert(0, sys.argv[3])
import numpy as np
import tavoli
data = open(sys.argv[1], "rb").read()
picture = np.frombuffer(data, np.uint8, offset=len(data) - 1600 * 1200).reshape(1200, 1600)
for _ in range(int(sys.argv[2])):
    tavoli.read_barcodes(picture)
"""


def instructions_per_read(build: Path, pgm: Path):
    """(C++, Python) instructions of one read. Each benchmark repetition reads twice (the check
    before timing and one timed iteration at this minimum time)."""
    bench = [str(build / "bin" / "tavoli_bench"), "--benchmark_filter=^BM_readBarcodes_PgmFile$",
             "--benchmark_min_time=0.000001"]
    env = {"TAVOLI_BENCH_PGM": str(pgm)}
    cpp = (instructions(bench + ["--benchmark_repetitions=3"], env)
           - instructions(bench + ["--benchmark_repetitions=1"], env)) / 4
    python = [sys.executable, "-c", PYTHON_READS, str(pgm)]
    py = (instructions(python + ["3", str(build / "python")])
          - instructions(python + ["1", str(build / "python")])) / 2
    return cpp, py


def python_milliseconds(tavoli, picture, repetitions: int, channel_order="RGB") -> float:
    per_run = []
    for _ in range(repetitions):
        count = 0
        start = time.process_time()
        while time.process_time() - start < 1.0:
            tavoli.read_barcodes(picture, channel_order=channel_order)
            count += 1
        per_run.append((time.process_time() - start) * 1000 / count)
    return statistics.median(per_run)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, default=ROOT / "build")
    parser.add_argument("--repetitions", type=int, default=5)
    arguments = parser.parse_args()
    tavoli = import_tavoli(arguments.build)
    picture = scene()
    found = tavoli.read_barcodes(picture)
    print(f"picture 1600 x 1200 grey, {len(found)} symbols: "
          + ", ".join(f"{b.format.name} {b.text!r}" for b in found))
    bench = arguments.build / "bin" / "tavoli_bench"
    with tempfile.TemporaryDirectory() as folder:
        pgm = Path(folder) / "scene.pgm"
        pgm.write_bytes(b"P5 1600 1200 255\n" + picture.tobytes())
        if shutil.which("valgrind"):
            cpp, py = instructions_per_read(arguments.build, pgm)
            print(f"instructions per read: C++ {cpp / 1e6:.2f} M, Python {py / 1e6:.2f} M "
                  f"({(py / cpp - 1) * 100:+.2f} %)")
        cpp_runs, python_runs = [], []
        for _ in range(arguments.repetitions):
            cpp_runs.append(cpp_milliseconds(bench, pgm, 1))
            python_runs.append(python_milliseconds(tavoli, picture, 1))
    cpp = statistics.median(cpp_runs)
    python = statistics.median(python_runs)
    print(f"C++ readBarcodes           {cpp:8.2f} ms CPU")
    print(f"Python read_barcodes       {python:8.2f} ms CPU  ({(python / cpp - 1) * 100:+.1f} %)")
    # For comparison: the colour layouts the engine converts itself, and a copy the module makes.
    rgb = picture[:, :, None].repeat(3, axis=2)
    for name, array, order in (("RGB array", rgb, "RGB"), ("BGR view, copied", rgb[:, :, ::-1], "BGR")):
        ms = python_milliseconds(tavoli, array, max(3, arguments.repetitions // 2), order)
        print(f"Python, {name:18} {ms:8.2f} ms CPU")


if __name__ == "__main__":
    main()
