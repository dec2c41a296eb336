"""Scanning many picture files on a Dask cluster.

Each task reads one batch of files, so a cluster's workers share the files while the scheduler
sees few, cheap tasks. Every file gives the records ``tavoli-scan --json`` prints for it (the same
keys, written by the same code): one per symbol, ``{"file": ..., "text": None}`` when it holds
none, ``{"file": ..., "error": ...}`` when it cannot be read. Records come back in file order.

    from tavoli.dask import scan_paths, to_dataframe
    records = scan_paths(["photos/"], formats=["QR_CODE"])           # a local cluster
    records = scan_paths(["photos/"], scheduler="tcp://host:8786")  # a running cluster
    frame = to_dataframe(records)

From a shell, JSON Lines byte for byte as tavoli-scan writes them:

    python -m tavoli.dask --scheduler tcp://host:8786 photos/ > out.jsonl
    python -m tavoli.dask --local-workers 2 photos/ > out.jsonl

Every worker needs the tavoli package installed (``pip install ./python``) and must see the
files under the same paths (a shared file system).
"""

from __future__ import annotations

import argparse
import contextlib
import json
import os
import sys
from typing import Any, Dict, Iterable, Iterator, List, Optional, TextIO, Union

import tavoli
from tavoli import _tavoli

__all__ = [
    "PICTURE_SUFFIXES",
    "expand_paths",
    "iter_json_lines",
    "iter_records",
    "scan_paths",
    "to_dataframe",
    "write_json_lines",
]

# The kinds of file a directory is searched for (tavoli-scan reads them all).
PICTURE_SUFFIXES = frozenset(
    {".png", ".jpg", ".jpeg", ".jpe", ".gif", ".bmp", ".pgm", ".ppm", ".pbm", ".pnm"}
)

PathLike = Union[str, "os.PathLike[str]"]


def expand_paths(paths_or_dirs: Union[PathLike, Iterable[PathLike]]) -> List[str]:
    """The files to scan: files as given (a missing one gives its error record, as on the
    command line), directories searched recursively for pictures by suffix, in sorted order."""
    if isinstance(paths_or_dirs, (str, os.PathLike)):
        paths_or_dirs = [paths_or_dirs]
    files: List[str] = []
    for entry in paths_or_dirs:
        path = os.fspath(entry)
        if not os.path.isdir(path):
            files.append(path)
            continue
        found = []
        for root, dirs, names in os.walk(path):
            dirs.sort()
            for name in names:
                if os.path.splitext(name)[1].lower() in PICTURE_SUFFIXES:
                    found.append(os.path.join(root, name))
        files.extend(sorted(found))
    return files


def _scan_batch(files: List[str], options: Dict[str, Any]) -> List[str]:
    """One task: every file's JSON lines, in order. Runs on a worker."""
    reader = tavoli.reader_options(**options)
    lines: List[str] = []
    for file in files:
        lines.extend(_tavoli.scan_file_json(os.fsencode(file), reader))
    return lines


@contextlib.contextmanager
def _connected(client: Any, scheduler: Optional[str], local_workers: Optional[int]):
    """The client to submit to: the caller's, one connected to `scheduler`, the current default
    client, or one on a new local cluster of processes (closed again afterwards)."""
    if client is not None:
        yield client
        return
    from distributed import Client, LocalCluster

    if scheduler is not None:
        with Client(scheduler) as own:
            yield own
        return
    if local_workers is None:
        from distributed import default_client

        try:
            existing = default_client()
        except ValueError:  # no client yet in this process
            existing = None
        if existing is not None:
            yield existing
            return
    workers = local_workers or os.cpu_count() or 1
    with LocalCluster(
        n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=":0"
    ) as cluster, Client(cluster) as own:
        yield own


def iter_json_lines(
    paths_or_dirs: Union[PathLike, Iterable[PathLike]],
    *,
    client: Any = None,
    scheduler: Optional[str] = None,
    local_workers: Optional[int] = None,
    batch_size: int = 64,
    **options: Any,
) -> Iterator[str]:
    """The JSON Lines of every file, as tavoli-scan --json prints them, in file order; batches
    are yielded as they finish in turn, so output starts before the whole scan is done.
    Options are read_barcodes' keyword options."""
    tavoli.reader_options(**options)  # a bad option fails here, not on every worker
    if isinstance(batch_size, bool) or not isinstance(batch_size, int) or batch_size < 1:
        raise ValueError(f"batch_size must be a whole number from 1, not {batch_size!r}")
    files = expand_paths(paths_or_dirs)
    if not files:
        return
    batches = [files[i : i + batch_size] for i in range(0, len(files), batch_size)]
    with _connected(client, scheduler, local_workers) as connected:
        futures = connected.map(_scan_batch, batches, options=options, pure=False)
        try:
            for index in range(len(futures)):
                lines = futures[index].result()
                futures[index] = None  # lets the cluster forget the finished batch
                yield from lines
        finally:
            for future in futures:
                if future is not None:
                    future.cancel()


def iter_records(
    paths_or_dirs: Union[PathLike, Iterable[PathLike]], **kwargs: Any
) -> Iterator[Dict[str, Any]]:
    """iter_json_lines' lines as dicts."""
    for line in iter_json_lines(paths_or_dirs, **kwargs):
        yield json.loads(line)


def scan_paths(
    paths_or_dirs: Union[PathLike, Iterable[PathLike]],
    *,
    client: Any = None,
    scheduler: Optional[str] = None,
    batch_size: int = 64,
    **options: Any,
) -> List[Dict[str, Any]]:
    """Scans every file (directories searched for pictures) on a Dask cluster and returns the
    records tavoli-scan --json gives, in file order.

    client: a distributed.Client to submit to; scheduler: the address of a running scheduler
    ("tcp://host:8786") to connect to instead; with neither, the default client if there is
    one, else a local cluster with a worker process per core (``local_workers=N`` for
    another count). batch_size: files per task. Other keywords are read_barcodes' options.
    """
    return list(
        iter_records(
            paths_or_dirs, client=client, scheduler=scheduler, batch_size=batch_size, **options
        )
    )


def write_json_lines(lines_or_records: Iterable[Union[str, Dict[str, Any]]], out: TextIO) -> int:
    """Writes lines (or records, in tavoli-scan's compact form) one a line; returns the count.
    Lines from iter_json_lines are written byte for byte as tavoli-scan writes them; records
    are equal as JSON (a float's last digit may be spelt another way that reads the same)."""
    count = 0
    for item in lines_or_records:
        if not isinstance(item, str):
            item = json.dumps(item, ensure_ascii=False, separators=(",", ":"), sort_keys=True)
        out.write(item)
        out.write("\n")
        count += 1
    return count


def to_dataframe(records: Iterable[Dict[str, Any]]):
    """The records as a pandas DataFrame, one row a record; keys a record lacks are missing
    values (NaN), nested values (position, metadata) stay Python objects."""
    import pandas

    return pandas.DataFrame.from_records(list(records))


def _arguments(argv: Optional[List[str]]) -> argparse.Namespace:
    parser = argparse.ArgumentParser(
        prog="python -m tavoli.dask",
        description="Scans picture files and directories on a Dask cluster and prints "
        "tavoli-scan --json lines, in file order.",
    )
    parser.add_argument("paths", nargs="+", metavar="PATH", help="picture files or directories")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", help="address of a running scheduler, tcp://host:8786")
    where.add_argument(
        "--local-workers", type=int, metavar="N", help="start a local cluster of N processes"
    )
    parser.add_argument("--batch-size", type=int, default=64, help="files per task (64)")
    parser.add_argument("-f", "--format", action="append", dest="formats", help="repeatable")
    parser.add_argument("--try-harder", action="store_true")
    parser.add_argument("--pure", action="store_true")
    parser.add_argument("--no-invert", dest="try_inverted", action="store_false")
    parser.add_argument("--charset", dest="character_set")
    parser.add_argument("--code39-check-digit", action="store_true")
    parser.add_argument("--code39-extended", action="store_true")
    parser.add_argument("--codabar-check-digit", action="store_true")
    parser.add_argument("--codabar-strip-start-stop", action="store_true")
    parser.add_argument("--gs1", action="store_true")
    parser.add_argument("--allowed-lengths", dest="itf_lengths", type=_numbers)
    parser.add_argument("--ean-extensions", dest="ean_add_on_lengths", type=_numbers)
    parser.add_argument("--max-symbols", type=int, default=0)
    parser.add_argument("--max-pixels", type=int)
    return parser.parse_args(argv)


def _numbers(text: str) -> List[int]:
    return [int(part) for part in text.split(",") if part]


def main(argv: Optional[List[str]] = None) -> int:
    """The command: exit status 0 every file gave a symbol, 1 nothing found in some file, 2 a
    file could not be read (as tavoli-scan)."""
    arguments = vars(_arguments(argv))
    paths = arguments.pop("paths")
    try:
        lines = iter_json_lines(paths, **arguments)
        status = 0
        for line in lines:
            sys.stdout.write(line + "\n")
            record = json.loads(line)
            if "error" in record:
                sys.stderr.write(f"{record['file']}: {record['error']}\n")
                status = 2
            elif record.get("text", "") is None and status == 0:
                status = 1
        sys.stdout.flush()
        return status
    except (ValueError, TypeError) as error:
        sys.stderr.write(f"python -m tavoli.dask: {error}\n")
        return 2


if __name__ == "__main__":
    # Tasks must name the importable tavoli.dask, never __main__, for workers to find them.
    from tavoli.dask import main as _main

    sys.exit(_main())
