#!/usr/bin/python3
"""Scan the generated corpus and the real pictures with tavoli-scan and, as black boxes, with
zbarimg, dmtxread and a small program over OpenCV's 1D barcode detector; write a side-by-side
report and a chart of decode rate against time.

    bench/compare/compare.py --tavoli BUILD/bin/tavoli-scan --corpus DIR [--realworld DIR]
                             [--out build/bench]

Every decoder runs once per picture in a process of its own, one process at a time, with the
decoders interleaved picture by picture so that a busy machine slows all of them alike. Wall time,
CPU time (user + system) and peak memory come from the kernel's accounting of that one child.
A peer that is not installed loses its column; the report says so.
"""

import argparse
import base64
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import xml.etree.ElementTree as ElementTree
from collections import defaultdict

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import symbols  # noqa: E402  (beside this file: per-symbol scoring)

sys.path.insert(0, os.path.dirname(HERE))
from upc import upce_to_upca_digits  # noqa: E402  (bench/upc.py, shared with the generator)

ROOT = os.path.dirname(os.path.dirname(HERE))
TIMEOUT_S = 10  # a run longer than this is stopped and counted as a miss (dmtxread needs it)
SHEET_TIMEOUT_S = 60  # the same for a sheet of up to 40 symbols on up to 2400 × 2400 pixels

EAN_UPC = {"EAN_13", "EAN_8", "UPC_A", "UPC_E"}
ZBAR_FORMATS = {"QR-Code": "QR_CODE", "CODE-128": "CODE_128", "CODE-39": "CODE_39",
                "CODE-93": "CODE_93", "I2/5": "ITF", "EAN-13": "EAN_13", "EAN-8": "EAN_8",
                "UPC-A": "UPC_A", "UPC-E": "UPC_E", "EAN-2": "ADDON", "EAN-5": "ADDON",
                "Codabar": "CODABAR", "DataBar": "DATABAR",
                "DataBar-Exp": "DATABAR_EXPANDED"}
REALWORLD_FORMATS = {"code_128": "CODE_128", "code_39": "CODE_39", "code_39_vin": "CODE_39",
                     "code_93": "CODE_93", "i2of5": "ITF", "ean_13": "EAN_13", "ean_8": "EAN_8",
                     "upc_a": "UPC_A", "upc_e": "UPC_E"}


# ---------------------------------------------------------------------------------------------
# Text rules. Each decoder's output is first turned into (format, text, add-on) reads; then the
# expected value and every read pass through the same normalisation before an exact comparison.


def upce_to_upca(upce):
    """UPC-E (8 digits: number system, six digits, check) to its 12-digit UPC-A."""
    return upce_to_upca_digits(upce[:7]) + upce[7]


def gtin(fmt, text):
    """Rule 1: UPC-A and UPC-E are EAN-13 numbers with a leading 0 (GS1), so every member of the
    family is compared as its 13-digit number (EAN-8 stays 8 digits). zbar and OpenCV may report a
    UPC-A as an EAN-13 and the reverse; the number is what a user gets either way."""
    if not text.isdigit():
        return text
    if fmt == "UPC_A" and len(text) == 12:
        return "0" + text
    if fmt == "UPC_E" and len(text) == 8:
        return "0" + upce_to_upca(text)
    if fmt == "UPC_E" and len(text) == 7:  # a reader that drops the number system
        return "0" + upce_to_upca("0" + text)
    return text


def normalise(fmt, text, addon=""):
    """The form in which a read and an expected value are compared."""
    if fmt in EAN_UPC:
        return gtin(fmt, text) + addon
    # Rule 2: GS1 function characters. A leading FNC1 (or the "]C1" identifier a reader may put
    # in its place) only says "GS1 data" and is dropped; an inner FNC1 is the field separator,
    # which readers transmit as ASCII GS (0x1D).
    if text.startswith("]C1"):
        text = text[3:]
    text = text.replace("<FNC1>", "\x1d")
    return text.lstrip("\x1d")


def split_expected(fmt, expected):
    """Expected values of EAN/UPC with an add-on are the main number followed by the add-on's
    digits; the main number's length is fixed by the format."""
    base = fmt.split("+")[0]
    if base in EAN_UPC:
        main_len = {"EAN_13": 13, "EAN_8": 8, "UPC_A": 12, "UPC_E": 8}[base]
        return base, expected[:main_len], expected[main_len:]
    return base, expected, ""


def expected_forms(fmt, expected, note):
    base, main, addon = split_expected(fmt, expected)
    forms = {normalise(base, main, addon)}
    if "code_39_vin" in note:
        # Rule 3: VIN labels print a leading "I" in the Code 39 symbol; a plain Code 39 reader
        # reports it, and the ground truth holds the 17-character VIN without it.
        forms.add("I" + main)
    return forms


def join_addons(reads):
    """zbar and OpenCV report an add-on as a symbol of its own: join it to the EAN/UPC symbol of
    the same picture, as tavoli reports it (text + UPC_EAN_EXTENSION)."""
    addons = [text for fmt, text, _ in reads if fmt in ("ADDON", "UPC_EAN_EXTENSION")]
    mains = [(fmt, text, a) for fmt, text, a in reads if fmt not in ("ADDON", "UPC_EAN_EXTENSION")]
    if addons and any(fmt in EAN_UPC for fmt, _, _ in mains):
        mains = [(fmt, text, addons[0] if fmt in EAN_UPC else a) for fmt, text, a in mains]
        return mains
    return mains + [("ADDON", text, "") for text in addons]


# ---------------------------------------------------------------------------------------------
# Decoders: the command for a picture, the formats each reads, and how its output is parsed.


def parse_tavoli(out):
    """One object per symbol (JSON Lines) or the older one object per file, see symbols.py."""
    return [(s.format, s.text, s.addon) for s in symbols.tavoli_symbols(out)]


def parse_zbar(out):
    reads = []
    try:
        root = ElementTree.fromstring(out.decode("utf-8", "replace"))
    except ElementTree.ParseError:
        return reads
    for symbol in root.iter():
        if not symbol.tag.endswith("symbol"):
            continue
        data = next((c for c in symbol if c.tag.endswith("data")), None)
        if data is None or data.text is None:
            continue
        text = data.text
        if data.get("format") == "base64":
            text = base64.b64decode(text).decode("utf-8", "replace")
        reads.append((ZBAR_FORMATS.get(symbol.get("type", ""), symbol.get("type", "")), text, ""))
    return join_addons(reads)


def parse_dmtx(out):
    text = out.decode("utf-8", "replace")
    return [("DATA_MATRIX", text, "")] if text else []


def parse_opencv(out):
    reads = []
    for line in out.decode("utf-8", "replace").splitlines():
        fmt, _, text = line.partition(":")
        if text:
            reads.append((fmt, text, ""))
    return join_addons(reads)


class Decoder:
    """`parse` gives (format, text, add-on) reads for the per-picture score; `found` gives
    symbols.Found for the per-symbol score of sheets, run with `sheet_command`."""

    def __init__(self, name, command, formats, parse, version, found=None, sheet_command=None):
        self.name, self.command, self.formats = name, command, formats
        self.parse, self.version = parse, version
        self.found = found or (lambda out: [symbols.Found(f, t, a) for f, t, a in parse(out)])
        self.sheet_command = sheet_command or command


def tool_version(cmd):
    try:
        result = subprocess.run(cmd, capture_output=True, timeout=10)
        text = (result.stdout or result.stderr).decode("utf-8", "replace").strip()
        return text.splitlines()[0] if text else "?"
    except (OSError, subprocess.TimeoutExpired):
        return "?"


def build_opencv_peer(out_dir):
    """Builds the OpenCV program with its own tiny CMake project; None when OpenCV's barcode
    module (Debian: libopencv-contrib-dev) is not installed."""
    if not os.path.exists("/usr/include/opencv4/opencv2/barcode.hpp"):
        return None
    build = os.path.join(out_dir, "opencv-peer")
    binary = os.path.join(build, "opencv-barcode-scan")
    steps = [["cmake", "-S", HERE, "-B", build, "-DCMAKE_BUILD_TYPE=Release"],
             ["cmake", "--build", build]]
    for step in steps:
        if subprocess.run(step, capture_output=True).returncode != 0:
            print("compare: the OpenCV program did not build; its column is left out",
                  file=sys.stderr)
            return None
    return binary


def make_decoders(args):
    all_formats = {"QR_CODE", "DATA_MATRIX", "CODE_128", "CODE_39", "CODE_93", "ITF",
                   "CODABAR", "DATABAR", "DATABAR_LIMITED", "DATABAR_EXPANDED"} | EAN_UPC
    decoders = [Decoder("tavoli", lambda f: [args.tavoli, "--json", "-j", "1", f], all_formats,
                        parse_tavoli, tool_version([args.tavoli, "--version"]),
                        found=symbols.tavoli_symbols)]
    if args.tavoli_harder:
        decoders.append(Decoder(
            "tavoli-harder",
            lambda f: [args.tavoli, "--json", "-j", "1", "--try-harder", "--invert", f],
            all_formats, parse_tavoli, "tavoli-scan --try-harder --invert",
            found=symbols.tavoli_symbols))
    missing = []
    if shutil.which("zbarimg"):
        # UPC-A, UPC-E and the add-ons are enabled so that zbar reports them as what they are
        # (by default it folds UPC into EAN-13 and ignores add-ons).
        decoders.append(Decoder("zbar", lambda f: [
            "zbarimg", "--quiet", "--xml", "-Supca.enable", "-Supce.enable", "-Sean2.enable",
            "-Sean5.enable", f],
            all_formats - {"DATA_MATRIX"}, parse_zbar, tool_version(["zbarimg", "--version"])))
    else:
        missing.append("zbar (apt-get install zbar-tools)")
    if shutil.which("dmtxread"):
        # -N1: stop at the first symbol, as the other readers do.
        # On sheets every symbol is wanted: -n puts each on a line of its own, and -m bounds
        # the search (dmtxread otherwise looks for more until the timeout).
        decoders.append(Decoder("dmtxread", lambda f: ["dmtxread", "-N1", f], {"DATA_MATRIX"},
                                parse_dmtx, tool_version(["dmtxread", "--version"]),
                                found=symbols.dmtx_symbols,
                                sheet_command=lambda f: ["dmtxread", "-n", "-m", "30000", f]))
    else:
        missing.append("dmtxread (apt-get install dmtx-utils)")
    opencv = None if args.no_opencv else build_opencv_peer(args.out)
    if opencv:
        decoders.append(Decoder("opencv", lambda f: [opencv, f], set(EAN_UPC), parse_opencv,
                                "OpenCV 4.6 cv::barcode::BarcodeDetector (Debian contrib)"))
    else:
        missing.append("opencv (apt-get install libopencv-contrib-dev)")
    return decoders, missing


# ---------------------------------------------------------------------------------------------
# Running one process and reading the kernel's accounting of it.


def run_once(cmd, timeout=TIMEOUT_S):
    with tempfile.TemporaryFile() as out:
        start = time.perf_counter()
        proc = subprocess.Popen(cmd, stdout=out, stderr=subprocess.DEVNULL)
        timer = threading.Timer(timeout, proc.kill)
        timer.start()
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
        timer.cancel()
        proc.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        data = out.read()
    timed_out = wall >= timeout and proc.returncode < 0
    return dict(out=b"" if timed_out else data, wall=wall, cpu=usage.ru_utime + usage.ru_stime,
                rss_kb=usage.ru_maxrss, timed_out=timed_out)


# ---------------------------------------------------------------------------------------------
# Pictures.


def read_tsv(path):
    with open(path, encoding="utf-8") as f:
        header = f.readline().rstrip("\n").split("\t")
        for line in f:
            cells = line.rstrip("\n").split("\t")
            yield dict(zip(header, cells + [""] * (len(header) - len(cells))))


def load_pictures(args):
    pictures = []
    for row in read_tsv(os.path.join(args.corpus, "manifest.tsv")):
        pictures.append(dict(set="synthetic", path=os.path.join(args.corpus, row["file"]),
                             name=row["file"], format=row["format"], expected=row["expected"],
                             level=row["level"], note=row["note"]))
    if args.realworld and os.path.isdir(args.realworld):
        oned = os.path.join(args.realworld, "1d-photos")
        for row in read_tsv(os.path.join(oned, "ground_truth.tsv")):
            if not row["expected_text"]:
                continue  # not scored
            fmt = REALWORLD_FORMATS.get(row["format"], row["format"].upper())
            folder = row["file"].split("/")[0]
            if folder == "ean_extended":
                fmt = "EAN_13+" + str(len(row["expected_text"]) - 13)
            pictures.append(dict(set="real 1D", path=os.path.join(oned, row["file"]),
                                 name=row["file"], format=fmt, expected=row["expected_text"],
                                 level=folder, note=folder + " " + row["note"]))
        no_code = os.path.join(oned, "no_code")
        if os.path.isdir(no_code):
            for name in sorted(os.listdir(no_code)):
                pictures.append(dict(set="real 1D", path=os.path.join(no_code, name),
                                     name="no_code/" + name, format="NONE", expected="",
                                     level="no_code", note="",
                                     scope=set(REALWORLD_FORMATS.values())))
        dm = os.path.join(args.realworld, "datamatrix")
        for row in read_tsv(os.path.join(dm, "expected.tsv")):
            if not row["text_read_by_dmtxread"]:
                continue  # not scored: dmtxread read nothing, the truth is unknown
            pictures.append(dict(set="real DM", path=os.path.join(dm, row["file"]),
                                 name=row["file"], format="DATA_MATRIX",
                                 expected=row["text_read_by_dmtxread"], level="photos",
                                 note="expected = what dmtxread read"))
    return pictures


def score(picture, reads):
    """decoded (a read equals the expected text), partial (an EAN/UPC number right but its add-on
    missing, or the add-on alone), misread (text, none of it right) or miss."""
    if not reads:
        return "miss"
    if picture["format"] == "NONE":
        return "misread"
    forms = expected_forms(picture["format"], picture["expected"], picture["note"])
    for fmt, text, addon in reads:
        if normalise(fmt, text, addon) in forms:
            return "decoded"
    base, main, addon = split_expected(picture["format"], picture["expected"])
    if addon:
        for fmt, text, read_addon in reads:
            if fmt == "ADDON" and text == addon:
                return "partial"
            if not read_addon and fmt in EAN_UPC and gtin(fmt, text) == gtin(base, main):
                return "partial"
    return "misread"


# ---------------------------------------------------------------------------------------------
# Report.


def percentile(values, share):
    if not values:
        return float("nan")
    ordered = sorted(values)
    index = min(len(ordered) - 1, max(0, int(round(share * (len(ordered) - 1)))))
    return ordered[index]


def summarise(runs):
    walls = [r["wall"] * 1000 for r in runs]
    return dict(
        total=sum(1 for r in runs if r["format"] != "NONE"),
        decoded=sum(1 for r in runs if r["verdict"] == "decoded"),
        misread=sum(1 for r in runs if r["verdict"] == "misread"),
        partial=sum(1 for r in runs if r["verdict"] == "partial"),
        pictures=len(runs),
        median=statistics.median(walls) if walls else float("nan"),
        p95=percentile(walls, 0.95),
        cpu=sum(r["cpu"] for r in runs),
        rss=max((r["rss_kb"] for r in runs), default=0) / 1024,
        timeouts=sum(1 for r in runs if r["timed_out"]))


def cell(s):
    if not s["pictures"]:
        return "—"
    rate = f"{s['decoded']}/{s['total']}" if s["total"] else "0/0"
    mis = f" **{s['misread']} wrong**" if s["misread"] else ""
    part = f" ({s['partial']} partial)" if s["partial"] else ""
    return f"{rate}{mis}{part} · {s['median']:.0f}/{s['p95']:.0f} ms"


def machine_line():
    cpu = "?"
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            cpu = next(l.split(":", 1)[1].strip() for l in f if l.startswith("model name"))
    except (OSError, StopIteration):
        pass
    mem = "?"
    try:
        with open("/proc/meminfo", encoding="utf-8") as f:
            mem = f"{int(f.readline().split()[1]) / 1024 / 1024:.1f} GiB"
    except (OSError, ValueError, IndexError):
        pass
    return f"{cpu}, {os.cpu_count()} cores, {mem} RAM, Linux {platform.release()}"


def commit_line():
    try:
        head = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"],
                              capture_output=True, text=True).stdout.strip()
        dirty = subprocess.run(["git", "-C", ROOT, "status", "--porcelain", "--untracked-files=no"],
                               capture_output=True, text=True).stdout.strip()
        return head + (" with uncommitted changes" if dirty else "")
    except OSError:
        return "?"


def write_report(args, decoders, missing, runs, elapsed, symbol_lines=()):
    names = [d.name for d in decoders]
    by = defaultdict(list)
    for r in runs:
        by[(r["decoder"], r["set"], r["format"], r["level"])].append(r)

    def select(**keys):
        return [r for r in runs if all(r[k] == v for k, v in keys.items())]

    lines = ["# Tavoli against other readers", "",
             f"- Machine: {machine_line()}",
             f"- Commit: {commit_line()}",
             f"- One run of `bench/compare/compare.py` on {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, "
             f"{len(runs)} decoder runs in {elapsed:.0f} s; corpus seed {args.seed}.",
             "- Decoders: " + "; ".join(f"**{d.name}** ({d.version})" for d in decoders)]
    if missing:
        lines.append("- Not installed, so left out: " + ", ".join(missing))
    lines += ["",
              "Each decoder runs once per picture as a process of its own, on the formats it reads "
              "(zbar: all but Data Matrix; dmtxread: Data Matrix; OpenCV: EAN/UPC) and on the "
              "pictures with no symbol. *decoded/total* counts exact text matches after the rules "
              "below; **wrong** counts pictures where the decoder returned text and none of it was "
              "right (for pictures with no symbol: any text). Times are wall-clock milliseconds "
              "per picture, median/95th percentile, process start and picture loading included; "
              "CPU is user + system seconds of all runs; memory is the largest peak RSS of one run.",
              "", "## Summary", "",
              "| Set | Decoder | decoded/total | wrong | partial | median ms | p95 ms | CPU s | CPU ms/picture | peak MB | timeouts |",
              "|---|---|---|---|---|---|---|---|---|---|---|"]
    sets = sorted({r["set"] for r in runs}, key=lambda s: (s != "synthetic", s))
    summary = {}
    for s in sets:
        for name in names:
            chosen = select(set=s, decoder=name)
            if not chosen:
                continue
            m = summarise(chosen)
            summary[(s, name)] = m
            lines.append(f"| {s} | {name} | {m['decoded']}/{m['total']} | {m['misread']} | "
                         f"{m['partial']} | "
                         f"{m['median']:.1f} | {m['p95']:.1f} | {m['cpu']:.2f} | "
                         f"{1000 * m['cpu'] / m['pictures']:.1f} | {m['rss']:.1f} | {m['timeouts']} |")

    # Head to head on the same pictures: the goals are stated against each peer.
    lines += ["", "## Head to head on the same pictures", "",
              "| Set | Peer | pictures | tavoli decoded | peer decoded | tavoli wrong | peer wrong | "
              "tavoli CPU ms/picture | peer CPU ms/picture | peer/tavoli CPU |",
              "|---|---|---|---|---|---|---|---|---|---|"]
    for s in sets:
        for peer in names:
            if peer.startswith("tavoli"):
                continue
            peer_runs = {r["path"]: r for r in select(set=s, decoder=peer)}
            ours = [r for r in select(set=s, decoder="tavoli") if r["path"] in peer_runs]
            if not ours:
                continue
            theirs = [peer_runs[r["path"]] for r in ours]
            a, b = summarise(ours), summarise(theirs)
            ratio = b["cpu"] / a["cpu"] if a["cpu"] > 0 else float("inf")
            lines.append(f"| {s} | {peer} | {len(ours)} | {a['decoded']}/{a['total']} | "
                         f"{b['decoded']}/{b['total']} | {a['misread']} | {b['misread']} | "
                         f"{1000 * a['cpu'] / len(ours):.1f} | {1000 * b['cpu'] / len(ours):.1f} | "
                         f"{ratio:.1f}× |")

    lines += goals_section(args, runs, names)

    for title, key in (("format", "format"), ("level", "level")):
        lines += ["", f"## By {title}", "",
                  "Cells: decoded/total, **wrong** when any, median/p95 ms.", "",
                  f"| Set | {title.capitalize()} | " + " | ".join(names) + " |",
                  "|---|---|" + "---|" * len(names)]
        for s in sets:
            values = sorted({r[key] for r in select(set=s)})
            for v in values:
                cells = [cell(summarise(select(set=s, decoder=n, **{key: v}))) if
                         select(set=s, decoder=n, **{key: v}) else "—" for n in names]
                lines.append(f"| {s} | {v} | " + " | ".join(cells) + " |")

    lines += ["", "## By format and level (synthetic corpus)", "",
              "| Format | Level | " + " | ".join(names) + " |", "|---|---|" + "---|" * len(names)]
    synthetic = select(set="synthetic")
    for fmt in sorted({r["format"] for r in synthetic}):
        for level in sorted({r["level"] for r in synthetic if r["format"] == fmt}):
            cells = []
            for n in names:
                chosen = by[(n, "synthetic", fmt, level)]
                cells.append(cell(summarise(chosen)) if chosen else "—")
            lines.append(f"| {fmt} | {level} | " + " | ".join(cells) + " |")

    wrong = [r for r in runs if r["verdict"] in ("misread", "partial")]
    lines += ["", "## Wrong texts", ""]
    if not wrong:
        lines.append("None.")
    else:
        lines += ["| Decoder | Picture | Verdict | Expected | Read |", "|---|---|---|---|---|"]
        for r in wrong:
            read = "; ".join(f"{f}:{t}{('+' + a) if a else ''}" for f, t, a in r["reads"])
            lines.append(f"| {r['decoder']} | {r['set']}: {r['name']} | {r['verdict']} | "
                         f"{md(r['expected'])} | "
                         f"{md(read)} |")

    lines += list(symbol_lines)

    lines += ["", "## Text rules", "",
              "1. EAN/UPC numbers are compared as GTIN-13: a UPC-A is 0 + its 12 digits, a UPC-E "
              "is 0 + its expansion to UPC-A; EAN-8 stays 8 digits. The expected value and every "
              "decoder's read go through the same rule, so a reader that names a UPC-A an EAN-13 "
              "is neither helped nor hurt.",
              "2. Add-ons: tavoli reports them as UPC_EAN_EXTENSION beside the main text; zbar "
              "(EAN-2/EAN-5) and OpenCV (UPC_EAN_EXTENSION) report them as separate symbols of the "
              "same picture, which are joined to the EAN/UPC symbol. Expected = main digits + "
              "add-on digits. The right number without its add-on, or the add-on alone, is "
              "*partial* (neither decoded nor wrong); an add-on where none is printed is wrong.",
              "3. GS1: a leading FNC1 or a \"]C1\" prefix is dropped; an inner FNC1 is ASCII GS.",
              "4. Code 39 on VIN labels: the symbol carries a leading \"I\" that the ground truth "
              "leaves out; the VIN with or without it counts.",
              "5. Real Data Matrix pictures: the expected text is what dmtxread 0.7.6 read, so "
              "dmtxread cannot score below 100% there; pictures it could not read are not scored.",
              "6. When a decoder returns several symbols, one exact match counts as decoded.",
              "7. Decoders run with their defaults (tavoli-scan without options; zbarimg with UPC "
              "and add-ons enabled, see rule 2; dmtxread -N1; OpenCV's detector as constructed "
              f"by default). A run longer than {TIMEOUT_S} s is stopped and counted as a miss."]
    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, "report.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return summary


def goals_section(args, runs, names):
    """The issue's goals, each checked against this run's figures."""
    lines = ["", "## Goals", ""]
    ours = {(r["set"], r["path"]): r for r in runs if r["decoder"] == "tavoli"}
    behind = []
    for peer in names:
        if peer.startswith("tavoli"):
            continue
        groups = defaultdict(lambda: [0, 0, 0])
        for r in runs:
            mine = ours.get((r["set"], r["path"]))
            if r["decoder"] != peer or mine is None or r["format"] == "NONE":
                continue
            g = groups[(r["set"], r["format"], r["level"])]
            g[0] += mine["verdict"] == "decoded"
            g[1] += r["verdict"] == "decoded"
            g[2] += 1
        for (s, fmt, level), (a, b, n) in sorted(groups.items()):
            if a < b:
                behind.append(f"{s} {fmt} {level}: tavoli {a}/{n}, {peer} {b}/{n}")
    lines.append(f"- Decode rate at least every peer's on every format and level: "
                 f"{'met' if not behind else f'not met in {len(behind)} cells'}.")
    lines += [f"  - {b}" for b in behind]
    wrong = defaultdict(int)
    for r in runs:
        if r["verdict"] == "misread":
            wrong[r["decoder"]] += 1
    lines.append("- Wrong texts (misreads, no-symbol reads included): " +
                 ", ".join(f"{n} {wrong[n]}" for n in names) +
                 (" — met: tavoli has none." if not wrong["tavoli"] else " — not met for tavoli."))
    for peer, goal, label in (("zbar", 2.0, "CPU per picture at most half of ZBar's"),
                              ("dmtxread", 20.0, "Data Matrix at least twenty times faster than "
                                                 "dmtxread")):
        theirs = {(r["set"], r["path"]): r for r in runs if r["decoder"] == peer}
        common = [k for k in theirs if k in ours and (peer != "dmtxread" or
                                                      theirs[k]["format"] == "DATA_MATRIX")]
        if not common:
            lines.append(f"- {label}: no {peer} runs.")
            continue
        cpu_ours = sum(ours[k]["cpu"] for k in common)
        cpu_theirs = sum(theirs[k]["cpu"] for k in common)
        wall_ours = statistics.median(ours[k]["wall"] for k in common)
        wall_theirs = statistics.median(theirs[k]["wall"] for k in common)
        ratio = cpu_theirs / cpu_ours if cpu_ours > 0 else float("inf")
        lines.append(f"- {label}: {peer} uses {ratio:.1f}× tavoli's CPU on the same "
                     f"{len(common)} pictures ({1000 * cpu_ours / len(common):.1f} against "
                     f"{1000 * cpu_theirs / len(common):.1f} ms a picture; median wall "
                     f"{1000 * wall_ours:.0f} against {1000 * wall_theirs:.0f} ms) — "
                     f"{'met' if ratio >= goal else 'not met'}.")
        both = [k for k in common if ours[k]["verdict"] == theirs[k]["verdict"] == "decoded"]
        if both:
            # A fast miss says little about speed: the same figure on pictures both read.
            mine = sum(ours[k]["cpu"] for k in both)
            ratio_both = sum(theirs[k]["cpu"] for k in both) / mine if mine > 0 else float("inf")
            lines.append(f"  - on the {len(both)} pictures both read: {ratio_both:.1f}×.")
    micro = os.path.join(args.out, "micro.json")
    if os.path.exists(micro):
        with open(micro, encoding="utf-8") as f:
            benchmarks = {b["name"]: b for b in json.load(f).get("benchmarks", [])}
        scan = benchmarks.get("BM_TScanManager_Scan_NoCode_12MP")
        floor = benchmarks.get("BM_ReadPictureTwice_12MP")
        if scan and floor and not scan.get("error_occurred"):
            lines.append(f"- No-code 12 MP worst case (micro-benchmark, CPU time): "
                         f"{scan['cpu_time']:.1f} {scan['time_unit']} against "
                         f"{floor['cpu_time']:.1f} {floor['time_unit']} for reading the picture "
                         f"twice ({scan['cpu_time'] / floor['cpu_time']:.1f}×).")
    else:
        lines.append("- No-code 12 MP worst case: see the micro-benchmarks (no micro.json beside "
                     "this report).")
    return lines


def md(text):
    return text.replace("|", "\\|").replace("\n", "\\n").replace("\x1d", "<GS>")


def write_chart(args, decoders, runs):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("compare: matplotlib missing (apt-get install python3-matplotlib); no chart",
              file=sys.stderr)
        return
    sets = sorted({r["set"] for r in runs}, key=lambda s: (s != "synthetic", s))
    if not sets:
        return
    fig, axes = plt.subplots(1, len(sets), figsize=(5 * len(sets), 4.5), squeeze=False)
    colours = {d.name: f"C{i}" for i, d in enumerate(decoders)}
    for ax, s in zip(axes[0], sets):
        for d in decoders:
            chosen = [r for r in runs if r["set"] == s and r["decoder"] == d.name]
            groups = defaultdict(list)
            for r in chosen:
                if r["format"] != "NONE":
                    groups[r["format"]].append(r)
            xs, ys = [], []
            for fmt, group in sorted(groups.items()):
                m = summarise(group)
                xs.append(m["median"])
                ys.append(100 * m["decoded"] / max(m["total"], 1))
            if xs:
                ax.scatter(xs, ys, color=colours[d.name], alpha=0.6, s=25)
                # One large marker for all of this decoder's pictures of the set.
                m = summarise([r for r in chosen if r["format"] != "NONE"])
                ax.scatter([m["median"]], [100 * m["decoded"] / max(m["total"], 1)],
                           color=colours[d.name], marker="D", s=90, edgecolors="black",
                           label=f"{d.name} (all formats)")
        ax.set_xscale("log")
        ax.set_xlabel("median ms per picture (small: one format; large: all)")
        ax.set_ylabel("decoded %")
        ax.set_ylim(-5, 105)
        ax.set_title(s)
        ax.grid(True, alpha=0.3)
        ax.legend(fontsize=8)
    fig.suptitle("Decode rate against time per picture")
    fig.tight_layout()
    fig.savefig(os.path.join(args.out, "chart.png"), dpi=110)


def sheet_key(fmt, text, addon):
    """Texts of sheets are compared as the per-picture score compares them (GTIN-13 for
    EAN/UPC, GS1 separators), within a format family."""
    return ("EAN_UPC" if fmt in EAN_UPC else fmt), normalise(fmt, text, addon)


def run_sheets(args, decoders):
    """Every decoder on every sheet, one process a picture; per-symbol counts of each run."""
    sheet_runs = []
    pictures = symbols.load_sheets(args.corpus)
    for i, picture in enumerate(pictures):
        listed = {s["format"] for s in picture["symbols"]}
        for d in decoders:
            if not listed & d.formats:
                continue
            result = run_once(d.sheet_command(picture["path"]), SHEET_TIMEOUT_S)
            found = d.found(result["out"])
            counts, by_format = symbols.score_sheet(picture, found, d.formats, sheet_key)
            sheet_runs.append(dict(decoder=d.name, file=picture["file"], level=picture["level"],
                                   kind=picture["kind"], counts=counts, by_format=by_format,
                                   wall=result["wall"], cpu=result["cpu"],
                                   timed_out=result["timed_out"]))
        if (i + 1) % 10 == 0:
            print(f"compare: {i + 1}/{len(pictures)} sheets", file=sys.stderr)
    if sheet_runs:
        with open(os.path.join(args.out, "sheets.tsv"), "w", encoding="utf-8") as f:
            f.write("decoder\tsheet\tlevel\tread\tlisted\twrong\tduplicate\tmisplaced\t"
                    "wall_ms\tcpu_ms\n")
            for r in sheet_runs:
                c = r["counts"]
                f.write(f"{r['decoder']}\t{r['file']}\t{r['level']}\t{c['read']}\t{c['listed']}\t"
                        f"{c['wrong']}\t{c['duplicate']}\t{c['misplaced']}\t"
                        f"{1000 * r['wall']:.1f}\t{1000 * r['cpu']:.1f}\n")
    return sheet_runs


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tavoli", required=True, help="path of tavoli-scan")
    parser.add_argument("--corpus", required=True, help="output directory of generate.py")
    parser.add_argument("--realworld", default=os.path.join(os.path.dirname(ROOT), "shared",
                                                            "realworld"))
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--seed", default="8", help="the corpus seed, for the report")
    parser.add_argument("--tavoli-harder", action="store_true",
                        help="add a column for tavoli-scan --try-harder --invert")
    parser.add_argument("--no-opencv", action="store_true")
    parser.add_argument("--tools", default=os.path.join(os.path.dirname(ROOT), "shared", "tools"),
                        help="folder of the shared scoring scripts (per-symbol real sets)")
    parser.add_argument("--no-realworld-symbols", action="store_true",
                        help="leave out the per-symbol scores of mixed-photos and qr-photos")
    parser.add_argument("--script-timeout", type=int, default=1800,
                        help="seconds one scoring script may run for one decoder")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    decoders, missing = make_decoders(args)
    pictures = load_pictures(args)
    runs = []
    start = time.perf_counter()
    for i, picture in enumerate(pictures):
        base = picture["format"].split("+")[0]
        for d in decoders:
            if base != "NONE" and base not in d.formats:
                continue
            if base == "NONE" and not d.formats & picture.get("scope", d.formats):
                continue
            result = run_once(d.command(picture["path"]))
            reads = d.parse(result["out"])
            runs.append(dict(picture, decoder=d.name, reads=reads, verdict=score(picture, reads),
                             wall=result["wall"], cpu=result["cpu"], rss_kb=result["rss_kb"],
                             timed_out=result["timed_out"]))
        if (i + 1) % 50 == 0:
            print(f"compare: {i + 1}/{len(pictures)} pictures", file=sys.stderr)
    sheet_runs = run_sheets(args, decoders)
    symbol_lines = symbols.sheet_section([d.name for d in decoders], sheet_runs)
    if not args.no_realworld_symbols and args.realworld and os.path.isdir(args.realworld):
        names = {d.name for d in decoders}
        symbol_lines += symbols.realworld_section(args, "zbar" in names, "dmtxread" in names)
    elapsed = time.perf_counter() - start
    write_report(args, decoders, missing, runs, elapsed, symbol_lines)
    write_chart(args, decoders, runs)
    with open(os.path.join(args.out, "runs.tsv"), "w", encoding="utf-8") as f:
        f.write("decoder\tset\tpicture\tformat\tlevel\tverdict\twall_ms\tcpu_ms\trss_kb\tread\n")
        for r in runs:
            read = "; ".join(f"{fm}:{t}{('+' + a) if a else ''}" for fm, t, a in r["reads"])
            f.write(f"{r['decoder']}\t{r['set']}\t{r['name']}\t{r['format']}\t{r['level']}\t"
                    f"{r['verdict']}\t{1000 * r['wall']:.1f}\t{1000 * r['cpu']:.1f}\t"
                    f"{r['rss_kb']}\t{md(read)}\n")
    print(f"compare: wrote {os.path.join(args.out, 'report.md')} and chart.png "
          f"({len(runs)} runs, {elapsed:.0f} s)", file=sys.stderr)


if __name__ == "__main__":
    main()
