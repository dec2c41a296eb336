"""Python threads reading at once: the module releases the GIL around the engine, so 4 threads
on 2 cores should read about twice as many pictures a second as one thread.

    /usr/bin/python3 bench/python/threads.py [--build build] [--reads 24] [--rounds 3]
"""

import argparse
import statistics
import sys
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from common import ROOT, import_tavoli, scene  # noqa: E402


def seconds(tavoli, picture, threads: int, reads: int) -> float:
    """Wall time for `reads` reads of `picture` shared out over `threads` threads."""
    start = threading.Barrier(threads + 1)
    share = [reads // threads + (1 if i < reads % threads else 0) for i in range(threads)]

    def work(count):
        start.wait()
        for _ in range(count):
            tavoli.read_barcodes(picture)

    workers = [threading.Thread(target=work, args=(count,)) for count in share]
    for worker in workers:
        worker.start()
    began = time.perf_counter()
    start.wait()
    for worker in workers:
        worker.join()
    return time.perf_counter() - began


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, default=ROOT / "build")
    parser.add_argument("--reads", type=int, default=24)
    parser.add_argument("--rounds", type=int, default=3)
    arguments = parser.parse_args()
    tavoli = import_tavoli(arguments.build)
    picture = scene()
    tavoli.read_barcodes(picture)
    results = {threads: [] for threads in (1, 2, 4)}
    for _ in range(arguments.rounds):
        for threads in results:
            results[threads].append(seconds(tavoli, picture, threads, arguments.reads))
    one = statistics.median(results[1])
    for threads, runs in results.items():
        median = statistics.median(runs)
        print(f"{threads} thread(s): {arguments.reads / median:6.1f} reads/s "
              f"({median:.2f} s for {arguments.reads}), {one / median:.2f}x one thread")


if __name__ == "__main__":
    main()
