#!/usr/bin/python3
"""Make sheets: pictures that hold 2 to 40 symbols each, with the format, exact text and outline
of every one of them, to measure and test reading every symbol in a picture.

    bench/corpus/sheets.py OUT_DIR [--seed N] [--fixtures]

generate.py calls this for the comparison corpus (OUT_DIR/sheets/); --fixtures writes the small
set of grey PNG pictures that tests/corpus/SheetCorpusTest.cpp reads (tests/fixtures/sheets/).
Symbols come from qrencode, zint and dmtxwrite, as in generate.py; placing, turning, blur and
noise are numpy and Pillow driven by one seeded generator, so a seed always gives the same
pictures on the same package versions.

OUT_DIR/manifest.json (not with --fixtures): {"pictures": [{"file", "kind", "level", "size":
[w, h], "symbols": [{"format", "text", "outline", "note", "structuredAppend"?}], "joined": [{"format",
"text", "parts"}]}]}. An outline is the symbol's four corners as printed (top-left, top-right,
bottom-right, bottom-left, quiet zone excluded) in picture pixels, (0, 0) the top-left pixel's
corner. A structured-append sequence lists each part as a symbol ({"index", "count", "parity"}
from 0) and the whole message under "joined", with the indices of its parts in "symbols".
With --fixtures, OUT_DIR/symbols.tsv lists instead one symbol a line: file, format, text (with the
escapes of the other fixture manifests), outline as "x,y x,y x,y x,y", and a note ("part 2/3
parity 104" for a structured-append part, counted from 1; "joined" for a whole message, whose
outline column is "-").
"""

import argparse
import io
import json
import math
import os
import subprocess
import sys
import tempfile
import warnings

import numpy as np
from PIL import Image, ImageFilter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import CODE128_CHARS, digits, ean_check, random_text, symbol_ink  # noqa: E402

MAX_SIDE = 2400
SUBSAMPLE = 3  # samples a pixel side: edges get the grey a lens would give them
QR_TEXT_CHARS = "".join(chr(c) for c in range(32, 127) if chr(c) not in "\\")
# Bytes a QR symbol holds at level M, by version: texts are sized so that qrencode picks about
# the version asked for (the version it really used is noted in the manifest).
QR_BYTES_M = {1: 14, 2: 26, 3: 42, 4: 62, 5: 84, 6: 106, 7: 122, 8: 152, 9: 180, 10: 213,
              11: 251, 12: 287, 13: 331, 14: 362, 15: 412}
# Data codewords of the small versions, for splitting a structured-append message as qrencode
# does in 8-bit mode: each part holds the 20-bit header, the mode and an 8-bit count.
QR_DATA_CODEWORDS = {(1, "L"): 19, (1, "M"): 16, (2, "L"): 34, (2, "M"): 28, (3, "M"): 44,
                     (4, "M"): 64}
# Quiet zones in modules (across, along): what each format needs around it to be found.
QUIET = {"QR_CODE": (4, 4), "DATA_MATRIX": (2, 2), "CODE_128": (10, 4), "EAN_13": (11, 4),
         "ITF": (10, 4)}


# ---------------------------------------------------------------------------------------------
# Symbols: ink at one pixel per module, plus what the manifest says about them.


class Symbol:
    def __init__(self, fmt, text, ink, note="", structured=None):
        self.format, self.text, self.ink, self.note = fmt, text, ink, note
        self.structured = structured


def qr_symbol(text, level, version, workdir):
    ink, _ = symbol_ink("QR_CODE", text, lambda out: [
        "qrencode", "-8", "-l", level, "-v", str(version), "-s", "1", "-m", "0", "-o", out, text],
        workdir)
    return Symbol("QR_CODE", text, ink, f"version {(ink.shape[0] - 17) // 4}-{level}")


def dm_symbol(text, size, workdir):
    ink, _ = symbol_ink("DATA_MATRIX", text, lambda out: [
        "dmtxwrite", "-d", "1", "-m", "1", "-s", size, "-o", out], workdir)
    return Symbol("DATA_MATRIX", text, ink, f"{ink.shape[0]}x{ink.shape[1]}")


def zint_symbol(fmt, kind, data, text, workdir):
    ink, _ = symbol_ink(fmt, text, lambda out: [
        "zint", "-b", str(kind), "--scale=0.5", "--notext", "-d", data, "-o", out], workdir)
    return Symbol(fmt, text, ink)


def code128(rng, workdir, text=None):
    text = text or random_text(rng, CODE128_CHARS, 6, 16)
    return zint_symbol("CODE_128", 20, text, text, workdir)


def ean13(rng, workdir, text=None):
    if text is None:
        d = digits(rng, 12, first_nonzero=True)
        text = d + ean_check(d)
    return zint_symbol("EAN_13", 13, text[:12], text, workdir)


def itf(rng, workdir):
    text = digits(rng, int(rng.choice([6, 8, 10, 12, 14])))
    return zint_symbol("ITF", 3, text, text, workdir)


def qr_text(rng, version, share=None):
    length = max(3, int(QR_BYTES_M[version] * (share or rng.uniform(0.55, 0.85))))
    kind = rng.integers(0, 3)
    if kind == 0:
        return "https://example.org/s/" + digits(rng, max(length - 22, 1))
    if kind == 1:
        return "TAVOLI " + random_text(rng, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", length,
                                       length)
    # qrencode takes the text as an argument: a leading "-" would read as an option.
    return "Q" + random_text(rng, QR_TEXT_CHARS, length - 1, length - 1)


def random_qr(rng, workdir, low=1, high=15):
    version = int(rng.integers(low, high + 1))
    return qr_symbol(qr_text(rng, version), str(rng.choice(list("LMQH"))), version, workdir)


def random_dm(rng, workdir, rectangle=None):
    if rectangle is None:
        rectangle = rng.random() < 0.35
    if rectangle:
        size = str(rng.choice(["8x18", "8x32", "12x26", "12x36", "16x36", "16x48"]))
        capacity = {"8x18": 5, "8x32": 10, "12x26": 16, "12x36": 22, "16x36": 32, "16x48": 49}
        text = random_text(rng, CODE128_CHARS, 2, capacity[size])
    else:
        size = "s"
        text = random_text(rng, CODE128_CHARS, 3, 60)
    return dm_symbol(text, size, workdir)


def structured_parts(text, level, version, workdir):
    """qrencode -S: the parts of `text`, each with the slice of the text it holds."""
    per_part = QR_DATA_CODEWORDS[(version, level)] - 4
    chunks = [text[i:i + per_part] for i in range(0, len(text), per_part)]
    prefix = os.path.join(workdir, "part")
    subprocess.run(["qrencode", "-S", "-8", "-l", level, "-v", str(version), "-s", "1", "-m", "0",
                    "-o", prefix + ".png", text], check=True, capture_output=True)
    parity = 0
    for byte in text.encode("utf-8"):
        parity ^= byte
    parts = []
    for index, chunk in enumerate(chunks):
        path = f"{prefix}-{index + 1:02d}.png"
        if not os.path.exists(path):
            raise RuntimeError(f"qrencode -S did not split {text!r} into {len(chunks)} parts")
        grey = np.asarray(Image.open(path).convert("L"))
        ink = grey < 128
        rows, cols = np.flatnonzero(ink.any(axis=1)), np.flatnonzero(ink.any(axis=0))
        ink = ink[rows[0]:rows[-1] + 1, cols[0]:cols[-1] + 1]
        os.remove(path)
        parts.append(Symbol("QR_CODE", chunk, ink, f"part {index + 1}/{len(chunks)} parity {parity}",
                            dict(index=index, count=len(chunks), parity=parity)))
    if os.path.exists(f"{prefix}-{len(chunks) + 1:02d}.png"):
        raise RuntimeError(f"qrencode -S split {text!r} into more than {len(chunks)} parts")
    return parts


# ---------------------------------------------------------------------------------------------
# Placing: every symbol gets a module size, a turn and a centre; its outline follows from them.


class Placed:
    def __init__(self, symbol, module, angle, centre):
        self.symbol, self.module, self.angle = symbol, module, angle
        self.centre = np.asarray(centre, dtype=np.float64)

    def axes(self):
        """Picture vectors of one module across and one module down the printed symbol; angle is
        clockwise on the picture (y points down)."""
        c, s = math.cos(math.radians(self.angle)), math.sin(math.radians(self.angle))
        return np.array([c, s]) * self.module, np.array([-s, c]) * self.module

    def corners(self, quiet=(0, 0)):
        h, w = self.symbol.ink.shape
        across, down = self.axes()
        qx, qy = quiet
        return [self.centre + across * (u - w / 2) + down * (v - h / 2)
                for u, v in ((-qx, -qy), (w + qx, -qy), (w + qx, h + qy), (-qx, h + qy))]


def footprint(symbol, module, angle):
    """Half width and half height of the turned symbol with its quiet zone."""
    probe = Placed(symbol, module, angle, (0, 0))
    pts = np.array(probe.corners(QUIET[symbol.format]))
    return np.abs(pts).max(axis=0)


def shelf_pack(rng, items, width, gap):
    """Places (symbol, module, angle) items left to right in rows; returns the placed ones that
    fit in MAX_SIDE and the height used."""
    placed, x, y, row = [], gap, gap, 0.0
    for symbol, module, angle in items:
        hw, hh = footprint(symbol, module, angle)
        if x + 2 * hw + gap > width and x > gap:
            x, y, row = gap, y + row + gap, 0.0
        if y + 2 * hh + gap > MAX_SIDE or 2 * hw + 2 * gap > width:
            continue
        jitter = rng.uniform(0, gap / 2, 2)
        placed.append(Placed(symbol, module, angle, (x + hw + jitter[0], y + hh + jitter[1])))
        x += 2 * hw + gap
        row = max(row, 2 * hh + jitter[1])
    return placed, int(math.ceil(y + row + gap))


def grid(symbols, module, gap_modules, angle, margin):
    """Same-size symbols in rows and columns, `gap_modules` modules between neighbours' edges,
    the whole grid turned by `angle` about its centre."""
    columns = int(math.ceil(math.sqrt(len(symbols))))
    rows = int(math.ceil(len(symbols) / columns))
    h, w = symbols[0].ink.shape
    pitch_x, pitch_y = (w + gap_modules) * module, (h + gap_modules) * module
    span = np.array([columns * pitch_x, rows * pitch_y])
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    turn = np.array([[c, -s], [s, c]])
    half = np.abs(turn) @ (span / 2) + margin
    size = (int(math.ceil(2 * half[0])), int(math.ceil(2 * half[1])))
    placed = []
    for i, symbol in enumerate(symbols):
        offset = np.array([(i % columns + 0.5) * pitch_x, (i // columns + 0.5) * pitch_y])
        placed.append(Placed(symbol, module, angle, half + turn @ (offset - span / 2)))
    return placed, size


# ---------------------------------------------------------------------------------------------
# Drawing.


def draw(rng, placed, size, blur, noise):
    """Grey paper with a little uneven light, every symbol's ink drawn with exact edges."""
    w, h = size
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    paper = rng.uniform(225, 245)
    direction = rng.uniform(0, 2 * math.pi)
    ramp = (xx / w - 0.5) * math.cos(direction) + (yy / h - 0.5) * math.sin(direction)
    sheet = paper * (1 - 0.08 * (ramp + 0.5))
    for p in placed:
        ink = p.symbol.ink
        ih, iw = ink.shape
        pts = np.array(p.corners())
        x0, y0 = np.floor(pts.min(axis=0)).astype(int)
        x1, y1 = np.ceil(pts.max(axis=0)).astype(int)
        x0, y0, x1, y1 = max(x0, 0), max(y0, 0), min(x1, w), min(y1, h)
        if x0 >= x1 or y0 >= y1:
            continue
        dark = rng.uniform(15, 45)
        across, down = p.axes()
        offsets = (np.arange(SUBSAMPLE) + 0.5) / SUBSAMPLE
        sx = (np.arange(x0, x1)[:, None] + offsets[None, :]).reshape(-1) - p.centre[0]
        for top in range(y0, y1, 64):  # strips of rows keep the sample arrays small
            bottom = min(top + 64, y1)
            sy = (np.arange(top, bottom)[:, None] + offsets[None, :]).reshape(-1) - p.centre[1]
            px, py = np.meshgrid(sx, sy)
            # Back from the picture to module coordinates: the axes are orthogonal, so
            # projecting on each axis inverts the placement.
            u = (px * across[0] + py * across[1]) / p.module ** 2 + iw / 2
            v = (px * down[0] + py * down[1]) / p.module ** 2 + ih / 2
            inside = (u >= 0) & (u < iw) & (v >= 0) & (v < ih)
            ui = np.clip(u.astype(np.int64), 0, iw - 1)
            vi = np.clip(v.astype(np.int64), 0, ih - 1)
            cover = (inside & ink[vi, ui]).astype(np.float32)
            cover = cover.reshape(bottom - top, SUBSAMPLE, x1 - x0, SUBSAMPLE).mean(axis=(1, 3))
            region = sheet[top:bottom, x0:x1]
            sheet[top:bottom, x0:x1] = region * (1 - cover) + dark * cover
    img = Image.fromarray(np.clip(sheet, 0, 255).astype(np.uint8), "L")
    if blur > 0:
        img = img.filter(ImageFilter.GaussianBlur(blur))
    if noise > 0:
        noisy = np.asarray(img).astype(np.float32) + noise * rng.standard_normal((h, w),
                                                                                 dtype=np.float32)
        img = Image.fromarray(np.clip(noisy, 0, 255).astype(np.uint8), "L")
    return img


# ---------------------------------------------------------------------------------------------
# Kinds of sheet. Each returns (placed symbols, picture size, joined messages).


def angle_of(rng, arbitrary_share):
    if rng.random() < arbitrary_share:
        return float(rng.uniform(0, 360))
    return float(rng.choice([0, 90, 180, 270]))


def sheet_qr_mixed(rng, workdir, small):
    count = int(rng.integers(5, 8)) if small else int(rng.integers(8, 16))
    items = []
    for _ in range(count):
        symbol = random_qr(rng, workdir, 1, 6 if small else 15)
        module = rng.uniform(3.0, 5.0) if small else rng.uniform(2.5, 8.0)
        items.append((symbol, module, angle_of(rng, 0.4)))
    width = 900 if small else int(rng.integers(1600, MAX_SIDE + 1))
    placed, height = shelf_pack(rng, items, width, 16)
    return placed, (width, height), []


def sheet_qr_grid(rng, workdir, small, gap_modules=None, angle=None):
    version = int(rng.integers(1, 4)) if small else int(rng.integers(2, 8))
    level = str(rng.choice(list("LMQH")))
    # Texts of one length (in byte mode) give one version: the nine are the same size.
    length = QR_BYTES_M[version] // 2
    symbols = [qr_symbol(f"G{i}" + random_text(rng, QR_TEXT_CHARS.replace(" ", ""), length,
                                                 length), level, version, workdir)
               for i in range(9)]
    if len({s.ink.shape for s in symbols}) != 1:
        raise RuntimeError("the grid's symbols are not all of one size")
    module = rng.uniform(3.0, 4.0) if small else rng.uniform(3.0, 6.0)
    gap = 8 if gap_modules is None else gap_modules
    placed, size = grid(symbols, module, gap, angle_of(rng, 0.5) if angle is None else angle,
                        40)
    return placed, size, []


def sheet_qr_touching(rng, workdir, small):
    """Neighbours closer than two quiet zones: shared (4 modules), 2 or 1 module apart."""
    gap = int(rng.choice([4, 2, 1]))
    placed, size, joined = sheet_qr_grid(rng, workdir, small, gap_modules=gap,
                                         angle=float(rng.choice([0, 0, 90, rng.uniform(0, 30)])))
    for p in placed:
        p.symbol.note += f", {gap} module{'s' if gap > 1 else ''} from its neighbours"
    return placed, size, joined


def sheet_datamatrix(rng, workdir, small):
    count = int(rng.integers(4, 8)) if small else int(rng.integers(8, 20))
    items = [(random_dm(rng, workdir), rng.uniform(3.5, 5.0) if small else rng.uniform(3.0, 8.0),
              angle_of(rng, 0.3) if rng.random() < 0.5 else 0.0) for _ in range(count)]
    width = 900 if small else int(rng.integers(1400, MAX_SIDE + 1))
    placed, height = shelf_pack(rng, items, width, 16)
    return placed, (width, height), []


def sheet_linear(rng, workdir, small):
    """Code 128, EAN-13 and ITF several to a row and stacked, some at 90° or 180°."""
    count = int(rng.integers(4, 7)) if small else int(rng.integers(8, 22))
    makers = [code128, ean13, itf]
    items = []
    for i in range(count):
        symbol = makers[i % 3](rng, workdir)
        module = rng.uniform(2.0, 3.0) if small else rng.uniform(2.0, 4.0)
        items.append((symbol, module, float(rng.choice([0, 0, 0, 90, 180]))))
    width = 1000 if small else int(rng.integers(1600, MAX_SIDE + 1))
    placed, height = shelf_pack(rng, items, width, 20)
    return placed, (width, height), []


def sheet_label(rng, workdir, small):
    """A shipping label: Code 128 + Data Matrix + QR (+ EAN-13)."""
    items = [(code128(rng, workdir), rng.uniform(2.0, 3.0), 0.0),
             (random_dm(rng, workdir, rectangle=False), rng.uniform(3.5, 5.0), 0.0),
             (random_qr(rng, workdir, 2, 6), rng.uniform(3.0, 4.5), 0.0)]
    if rng.random() < 0.7:
        items.append((ean13(rng, workdir), rng.uniform(2.0, 3.0), 0.0))
    if not small:
        items += [(code128(rng, workdir), rng.uniform(2.0, 3.0), 0.0),
                  (random_dm(rng, workdir, rectangle=True), rng.uniform(3.5, 5.0), 0.0)]
    order = rng.permutation(len(items))
    turn = float(rng.choice([0, 0, 90, 180])) + float(rng.uniform(-4, 4))
    items = [(items[i][0], items[i][1], items[i][2] + turn) for i in order]
    width = 900 if small else int(rng.integers(1000, 1600))
    placed, height = shelf_pack(rng, items, width, 24)
    return placed, (width, height), []


def sheet_repeated(rng, workdir, small):
    """The same texts at several places: each printed symbol counts on its own."""
    qr = random_qr(rng, workdir, 1, 4)
    label = code128(rng, workdir)
    dm = random_dm(rng, workdir, rectangle=False)
    copies = 2 if small else int(rng.integers(3, 6))
    items = []
    for symbol in (qr, label, dm):
        for _ in range(copies):
            module = rng.uniform(2.0, 3.0) if symbol.format == "CODE_128" else rng.uniform(3.0, 5.0)
            items.append((symbol, module, angle_of(rng, 0.2) if symbol is not label else 0.0))
    items = [items[i] for i in rng.permutation(len(items))]
    width = 900 if small else int(rng.integers(1400, 2000))
    placed, height = shelf_pack(rng, items, width, 20)
    return placed, (width, height), []


def sheet_structured(rng, workdir, small):
    """Every part of a qrencode -S sequence in one picture, beside an unrelated symbol."""
    version = 1 if small else int(rng.choice([1, 2, 3]))
    level = "L" if small else "M"
    if (version, level) not in QR_DATA_CODEWORDS:
        level = "M"
    per_part = QR_DATA_CODEWORDS[(version, level)] - 4
    parts_wanted = int(rng.integers(2, 4)) if small else int(rng.integers(3, 7))
    length = per_part * (parts_wanted - 1) + int(rng.integers(1, per_part + 1))
    text = "Joined: " + random_text(rng, QR_TEXT_CHARS.replace(" ", ""), length - 8,
                                    length - 8)
    parts = structured_parts(text, level, version, workdir)
    module = rng.uniform(3.5, 5.0) if small else rng.uniform(3.0, 6.0)
    items = [(p, module, angle_of(rng, 0.3)) for p in parts]
    items.append((random_qr(rng, workdir, 1, 3), module, 0.0))
    items = [items[i] for i in rng.permutation(len(items))]
    width = 900 if small else int(rng.integers(1000, 1800))
    placed, height = shelf_pack(rng, items, width, 20)
    kept = {id(p.symbol) for p in placed}
    if not all(id(p) in kept for p in parts):
        raise RuntimeError("a structured-append part did not fit on its sheet")
    return placed, (width, height), [dict(format="QR_CODE", text=text, parts=parts)]


def sheet_crowded(rng, workdir, small):
    """30 to 40 small symbols of three formats on one large sheet."""
    count = int(rng.integers(30, 41))
    items = []
    for i in range(count):
        if i % 3 == 0:
            items.append((random_qr(rng, workdir, 1, 4), rng.uniform(2.5, 3.5), angle_of(rng, 0.3)))
        elif i % 3 == 1:
            items.append((random_dm(rng, workdir), rng.uniform(3.0, 4.0), angle_of(rng, 0.3)))
        else:
            items.append((code128(rng, workdir), rng.uniform(1.8, 2.4),
                          float(rng.choice([0, 0, 90, 180]))))
    items = [items[i] for i in rng.permutation(len(items))]
    placed, height = shelf_pack(rng, items, MAX_SIDE, 12)
    return placed, (MAX_SIDE, height), []


KINDS = {
    "qr-mixed": sheet_qr_mixed,
    "qr-grid": sheet_qr_grid,
    "qr-touching": sheet_qr_touching,
    "datamatrix": sheet_datamatrix,
    "linear": sheet_linear,
    "label": sheet_label,
    "repeated": sheet_repeated,
    "structured-append": sheet_structured,
    "crowded": sheet_crowded,
}
FIXTURE_KINDS = [kind for kind in KINDS if kind != "crowded"]  # the tests keep to small pictures
# (kind, pictures) in the comparison corpus; the fixtures hold one picture of each kind.
CORPUS_COUNTS = {"qr-mixed": 3, "qr-grid": 2, "qr-touching": 3, "datamatrix": 3, "linear": 3,
                 "label": 3, "repeated": 2, "structured-append": 2, "crowded": 2}
# Levels of the comparison corpus: clean PNG, and a blurred and noisy JPEG of the same sheet.
LEVELS = {"png": dict(blur=0.0, noise=0.0, jpeg=None),
          "jpeg": dict(blur=0.9, noise=4.0, jpeg=75)}


# ---------------------------------------------------------------------------------------------
# Writing.


def describe(placed, joined):
    symbols, index_of = [], {}
    for p in placed:
        entry = dict(format=p.symbol.format, text=p.symbol.text,
                     outline=[[round(float(x), 2), round(float(y), 2)] for x, y in p.corners()],
                     note=p.symbol.note)
        if p.symbol.structured:
            entry["structuredAppend"] = p.symbol.structured
        index_of.setdefault(id(p.symbol), []).append(len(symbols))
        symbols.append(entry)
    messages = [dict(format=j["format"], text=j["text"],
                     parts=[index_of[id(part)][0] for part in j["parts"]]) for j in joined]
    return symbols, messages


def escape(text):
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\\\")
        elif ch in "\t\n\r":
            out.append({"\t": "\\t", "\n": "\\n", "\r": "\\r"}[ch])
        elif ord(ch) < 32:
            out.append(f"\\x{ord(ch):02x}")
        else:
            out.append(ch)
    return "".join(out)


def make_sheets(out_dir, seed, fixtures):
    rng = np.random.default_rng([seed, 5])  # apart from generate.py's stream: its corpus stays
    os.makedirs(out_dir, exist_ok=True)
    pictures, tsv = [], []
    counts = {kind: 1 for kind in FIXTURE_KINDS} if fixtures else CORPUS_COUNTS
    with tempfile.TemporaryDirectory() as workdir:
        for kind, count in counts.items():
            for n in range(count):
                placed, size, joined = KINDS[kind](rng, workdir, fixtures)
                if not 2 <= len(placed) <= 40 or max(size) > MAX_SIDE:
                    raise RuntimeError(f"{kind}: {len(placed)} symbols on {size}")
                symbols, messages = describe(placed, joined)
                levels = {"png": LEVELS["png"]} if fixtures else LEVELS
                for level, params in levels.items():
                    ext = "jpg" if params["jpeg"] else "png"
                    name = f"{kind}-{n + 1}.{ext}" if fixtures else f"{level}/{kind}-{n + 1}.{ext}"
                    path = os.path.join(out_dir, name)
                    os.makedirs(os.path.dirname(path), exist_ok=True)
                    img = draw(rng, placed, size, params["blur"], params["noise"])
                    if params["jpeg"]:
                        buf = io.BytesIO()
                        img.save(buf, "JPEG", quality=params["jpeg"])
                        with open(path, "wb") as f:
                            f.write(buf.getvalue())
                    else:
                        img.save(path, optimize=True)
                    pictures.append(dict(file=name, kind=kind, level=level, size=list(size),
                                         symbols=symbols, joined=messages))
                    for s in symbols:
                        outline = " ".join(f"{x:g},{y:g}" for x, y in s["outline"])
                        tsv.append((name, s["format"], escape(s["text"]), outline, s["note"]))
                    for m in messages:
                        tsv.append((name, m["format"], escape(m["text"]), "-", "joined"))
    if not fixtures:
        with open(os.path.join(out_dir, "manifest.json"), "w", encoding="utf-8") as f:
            json.dump(dict(pictures=pictures), f, indent=1, ensure_ascii=False)
            f.write("\n")
    else:
        with open(os.path.join(out_dir, "symbols.tsv"), "w", encoding="utf-8") as f:
            f.write("# file\tformat\ttext\toutline\tnote\n")
            for row in tsv:
                f.write("\t".join(row) + "\n")
    return pictures


def main():
    # Pillow warns about qrencode's palette PNGs with transparency; they convert correctly.
    warnings.filterwarnings("ignore", message="Palette images with Transparency")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out_dir")
    parser.add_argument("--seed", type=int, default=8)
    parser.add_argument("--fixtures", action="store_true",
                        help="one small grey PNG of each kind and symbols.tsv, for the tests")
    args = parser.parse_args()
    pictures = make_sheets(args.out_dir, args.seed, args.fixtures)
    print(f"sheets: {len(pictures)} pictures holding "
          f"{sum(len(p['symbols']) for p in pictures)} symbols in {args.out_dir}",
          file=sys.stderr)


if __name__ == "__main__":
    main()
