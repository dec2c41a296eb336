#!/usr/bin/python3
"""Make the comparison corpus: symbols from Debian's independent encoders, turned into photo-like
pictures at several difficulty levels, plus a manifest of what each picture holds.

    bench/corpus/generate.py OUT_DIR [--seed N] [--per-format N]

OUT_DIR/sheets/ holds pictures of 2 to 40 symbols each with their own manifest.json (see
sheets.py, which makes them; --no-sheets leaves them out).

Encoders: zint (linear symbologies, PDF417), qrencode (QR), dmtxwrite (Data Matrix). Everything else is
numpy and Pillow, driven by one seeded generator, so a seed always gives the same pictures on the
same package versions. Nothing here is committed but this script.

OUT_DIR/manifest.tsv columns: file, format, expected, level, note. `format` is the name
tavoli-scan prints, with "+2"/"+5" for EAN-13 with an add-on (expected = 13 digits followed by the
add-on's digits) and NONE for pictures that hold no symbol (any text read from them is a misread).
"""

import argparse
import io
import math
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageFilter

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from upc import upce_to_upca_digits  # noqa: E402  (bench/upc.py, shared with the scorer)

CANVAS = (1024, 768)
SUPERSAMPLE = 2  # pictures are drawn at twice the size and box-filtered down, as a lens would
HIRES_MODULE = 4  # pixels per module of the flat symbol before it is warped into the picture

# Each level: module size in final pixels (linear, matrix), rotation range in degrees,
# perspective (corner jitter as a share of the symbol's size), contrast (share of the full
# paper-to-ink range), uneven light, blur radius, noise sigma, JPEG quality, light-on-dark.
LEVELS = {
    "1-clean": dict(m1=(3.0, 4.0), m2=(6.0, 8.0), rot=2, persp=0.0, contrast=(0.9, 1.0),
                    light=0.0, blur=0.4, noise=2.0, jpeg=95, invert=False),
    "2-placed": dict(m1=(2.5, 3.5), m2=(4.5, 6.5), rot=8, persp=0.03, contrast=(0.7, 0.85),
                     light=0.25, blur=0.7, noise=4.0, jpeg=85, invert=False),
    "3-low-contrast": dict(m1=(2.5, 3.5), m2=(4.5, 6.5), rot=5, persp=0.02, contrast=(0.25, 0.4),
                           light=0.45, blur=0.9, noise=5.0, jpeg=80, invert=False),
    "4-tilted": dict(m1=(2.5, 3.5), m2=(4.5, 6.5), rot=25, persp=0.08, contrast=(0.7, 0.85),
                     light=0.25, blur=0.9, noise=4.0, jpeg=80, invert=False),
    "5-small-blurred": dict(m1=(1.6, 2.0), m2=(2.6, 3.2), rot=4, persp=0.02, contrast=(0.6, 0.8),
                            light=0.25, blur=1.2, noise=6.0, jpeg=60, invert=False),
    "6-inverted": dict(m1=(2.5, 3.5), m2=(4.5, 6.5), rot=8, persp=0.03, contrast=(0.7, 0.85),
                       light=0.25, blur=0.7, noise=4.0, jpeg=85, invert=True),
    # Upright or upside down: a quarter, half or three-quarter turn on top of the tilt.
    "7-turned": dict(m1=(2.5, 3.5), m2=(4.5, 6.5), rot=8, persp=0.03, contrast=(0.7, 0.85),
                     light=0.25, blur=0.7, noise=4.0, jpeg=85, invert=False, quarters=True),
}
LATER_LEVELS = {"7-turned"}
NO_CODE_PICTURES = 6

CODE39_CHARS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. "
# Mostly digits, as on library cards and blood bags, with the six punctuation characters too.
CODABAR_CHARS = "01234567890123456789-$:/.+"
CODE128_CHARS = "".join(chr(c) for c in range(33, 127) if chr(c) not in "\\")


def ean_check(digits):
    """GS1 mod-10 check digit of the digits before it."""
    total = sum(int(d) * (3 if i % 2 == 0 else 1) for i, d in enumerate(reversed(digits)))
    return str((10 - total % 10) % 10)


def random_text(rng, chars, low, high):
    length = int(rng.integers(low, high + 1))
    text = "".join(chars[int(i)] for i in rng.integers(0, len(chars), length))
    # Leading or trailing spaces would only test how each tool trims its output.
    return text.strip() or "X"


def digits(rng, count, first_nonzero=False):
    text = "".join(str(int(d)) for d in rng.integers(0, 10, count))
    if first_nonzero and text[0] == "0":
        text = str(int(rng.integers(1, 10))) + text[1:]
    return text


def make_symbols(rng, per_format):
    """(format, expected text, encoder command builder) for every symbol of the corpus."""
    symbols = []
    qr_texts = ["https://example.org/tavoli?item=" + digits(rng, 8),
                digits(rng, 40),
                "HELLO WORLD " + random_text(rng, CODE39_CHARS[:36], 10, 20),
                "The quick brown fox jumps over the lazy dog, " + digits(rng, 6) +
                " times; then it rests in the shade of an old oak tree by the river.",
                "Grüße aus Köln, 10 € bitte",
                random_text(rng, CODE128_CHARS, 20, 60)]
    for i, text in enumerate(qr_texts[:max(per_format + 2, 4)]):
        level = "LMQH"[i % 4]
        symbols.append(("QR_CODE", text, lambda out, t=text, lv=level: [
            "qrencode", "-l", lv, "-s", "1", "-m", "0", "-o", out, t]))
    dm_texts = ["123456", "Tavoli " + digits(rng, 10),
                "ABCDEFGHIJ" + digits(rng, 8) + "KLMNOP",
                "data matrix: " + random_text(rng, CODE128_CHARS, 20, 40),
                "https://example.org/dm/" + digits(rng, 12),
                "The quick brown fox jumps over the lazy dog " + digits(rng, 20)]
    for text in dm_texts[:max(per_format + 2, 4)]:
        symbols.append(("DATA_MATRIX", text, lambda out, t=text: [
            "dmtxwrite", "-d", "1", "-m", "1", "-o", out]))
    for _ in range(per_format):
        t = random_text(rng, CODE128_CHARS, 6, 18)
        symbols.append(("CODE_128", t, lambda out, t=t: zint(20, t, out)))
        t = random_text(rng, CODE39_CHARS, 5, 12)
        symbols.append(("CODE_39", t, lambda out, t=t: zint(8, t, out)))
        t = random_text(rng, CODE39_CHARS, 5, 12)
        symbols.append(("CODE_93", t, lambda out, t=t: zint(25, t, out)))
        t = digits(rng, int(rng.choice([8, 10, 14])))
        symbols.append(("ITF", t, lambda out, t=t: zint(3, t, out)))
        d = digits(rng, 12, first_nonzero=True)
        symbols.append(("EAN_13", d + ean_check(d), lambda out, d=d: zint(13, d, out)))
        d = digits(rng, 7)
        symbols.append(("EAN_8", d + ean_check(d), lambda out, d=d: zint(13, d, out)))
        d = digits(rng, 11)
        symbols.append(("UPC_A", d + ean_check(d), lambda out, d=d: zint(34, d, out)))
        d = "0" + digits(rng, 6)
        check = ean_check(upce_to_upca_digits(d))
        symbols.append(("UPC_E", d + check, lambda out, d=d: zint(37, d, out)))
    for addon in (2, 5):
        for _ in range(max(per_format - 1, 1)):
            d = digits(rng, 12, first_nonzero=True)
            a = digits(rng, addon)
            symbols.append((f"EAN_13+{addon}", d + ean_check(d) + a,
                            lambda out, d=d, a=a: zint(13, d + "+" + a, out)))
    return symbols


def make_later_symbols(rng, per_format):
    """The symbols of formats added after the first corpus, drawn from a stream of their own so
    that a seed still gives the older symbols and pictures."""
    symbols = []
    for _ in range(per_format):
        t = ("ABCD"[int(rng.integers(0, 4))] + random_text(rng, CODABAR_CHARS, 4, 14) +
             "ABCD"[int(rng.integers(0, 4))])
        symbols.append(("CODABAR", t, lambda out, t=t: zint(18, t, out)))
    for kind in (29, 80):  # DataBar Omnidirectional, Stacked Omnidirectional
        for _ in range(per_format):
            d = digits(rng, 13)
            symbols.append(("DATABAR", "01" + d + ean_check(d),
                            lambda out, d=d, kind=kind: zint(kind, d, out)))
    return symbols


def gs1_expanded_data(rng):
    """Random GS1 data for DataBar Expanded: zint's bracketed input and Tavoli's text (a GS
    after each variable-length field but the last)."""
    d = ("9" if rng.random() < 0.5 else "") + digits(rng, 13)
    d = d[:13]
    fields = [("01", d + ean_check(d), False)]
    if rng.random() < 0.5:
        fields.append(("3103" if rng.random() < 0.5 else "3202", digits(rng, 6), False))
    if rng.random() < 0.5:
        date = "%02d%02d%02d" % (int(rng.integers(0, 100)), int(rng.integers(1, 13)),
                                 int(rng.integers(1, 29)))
        fields.append(("15" if rng.random() < 0.5 else "17", date, False))
    if rng.random() < 0.6:
        fields.append(("10", random_text(rng, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 1, 10), True))
    if rng.random() < 0.4:
        fields.append(("21", random_text(rng, "abcdefXYZ0123456789-.", 1, 12), True))
    zint_data = "".join("[%s]%s" % (ai, value) for ai, value, _ in fields)
    text = ""
    for i, (ai, value, variable) in enumerate(fields):
        text += ai + value + ("\x1d" if variable and i + 1 < len(fields) else "")
    return zint_data, text


def make_databar_more_symbols(rng, per_format):
    """DataBar Limited, Expanded and Expanded Stacked, from a stream of their own so that adding
    them left the older formats' pictures as they were for a seed."""
    symbols = []
    for _ in range(per_format):
        d = str(int(rng.integers(0, 2))) + digits(rng, 12)
        symbols.append(("DATABAR_LIMITED", "01" + d + ean_check(d),
                        lambda out, d=d: zint(30, d, out)))
    for kind in (31, 81):  # DataBar Expanded, Expanded Stacked
        for _ in range(per_format):
            data, text = gs1_expanded_data(rng)
            symbols.append(("DATABAR_EXPANDED", text,
                            lambda out, data=data, kind=kind: zint(kind, data, out)))
    return symbols


def make_pdf417_symbols(rng, per_format):
    """PDF417 symbols, from a stream of their own so that adding them left the older formats'
    pictures as they were for a seed: plain at a random width and level, compact (truncated)
    and a Macro PDF417 segment."""
    symbols = []
    for _ in range(per_format):
        t = random_text(rng, CODE128_CHARS, 10, 60)
        cols, level = int(rng.integers(1, 9)), int(rng.integers(0, 9))
        symbols.append(("PDF_417", t, lambda out, t=t, c=cols, e=level: zint(
            55, t, out, "--cols=%d" % c, "--secure=%d" % e)))
        t = random_text(rng, CODE128_CHARS, 8, 30)
        symbols.append(("PDF_417", t, lambda out, t=t: zint(56, t, out)))
        t = random_text(rng, CODE128_CHARS, 8, 30)
        part, file_id = int(rng.integers(1, 4)), digits(rng, 6)
        # A file ID is base-900 codewords written as triplets of 000 to 899.
        file_id = "".join("%03d" % (int(file_id[k:k + 3]) % 900) for k in (0, 3))
        symbols.append(("PDF_417", t, lambda out, t=t, p=part, i=file_id: zint(
            55, t, out, "--structapp=%d,3,%s" % (p, i))))
    return symbols


def zint(kind, data, out, *extra):
    return ["zint", "-b", str(kind), "--scale=0.5", "--notext", *extra, "-d", data, "-o", out]


def symbol_ink(fmt, text, command, workdir):
    """The symbol at one pixel per module (True = ink), cropped to its outermost bars or modules;
    linear symbols get bars a third of their width high. Returns (ink, linear)."""
    out = os.path.join(workdir, "symbol.png")
    cmd = command(out)
    stdin = text.encode("utf-8") if cmd[0] == "dmtxwrite" else None
    subprocess.run(cmd, input=stdin, check=True, capture_output=True)
    picture = Image.open(out).convert("RGBA")
    white = Image.new("RGBA", picture.size, (255, 255, 255, 255))
    grey = np.asarray(Image.alpha_composite(white, picture).convert("L"))
    ink = grey < 128
    rows = np.flatnonzero(ink.any(axis=1))
    cols = np.flatnonzero(ink.any(axis=0))
    ink = ink[rows[0]:rows[-1] + 1, cols[0]:cols[-1] + 1]
    linear = fmt not in ("QR_CODE", "DATA_MATRIX", "PDF_417")
    if linear:
        # Bars of a fixed height: a third of the width, as printed labels usually have.
        height = max(int(ink.shape[1] * 0.3), 24)
        ink = np.array(Image.fromarray(ink.astype(np.uint8) * 255).resize(
            (ink.shape[1], height), Image.NEAREST)) > 127
    return ink, linear


def render_symbol(fmt, text, command, workdir):
    """The symbol at one pixel per module (True = ink), cropped to its bars and given quiet
    zones."""
    ink, linear = symbol_ink(fmt, text, command, workdir)
    quiet = 10 if linear else (4 if fmt == "QR_CODE" else 2)
    ink = np.pad(ink, ((quiet if not linear else 4, quiet if not linear else 4), (quiet, quiet)))
    return ink, linear


def background(rng, size):
    """A cluttered, unevenly lit scene: broad blobs, a few objects and edges, fine texture."""
    w, h = size
    coarse = rng.uniform(60, 200, (6, 8, 3)).astype(np.uint8)
    scene = np.asarray(Image.fromarray(coarse).resize((w, h), Image.BICUBIC)).astype(np.float32)
    for _ in range(int(rng.integers(4, 10))):
        x0, y0 = int(rng.integers(0, w)), int(rng.integers(0, h))
        x1, y1 = x0 + int(rng.integers(40, w // 2)), y0 + int(rng.integers(40, h // 2))
        scene[y0:y1, x0:x1] = scene[y0:y1, x0:x1] * 0.5 + rng.uniform(30, 230, 3) * 0.5
    for _ in range(int(rng.integers(3, 8))):
        # Thin straight edges: cables, table edges, printed rules.
        if rng.random() < 0.5:
            y = int(rng.integers(0, h))
            scene[y:y + int(rng.integers(1, 5)), :] *= 0.4
        else:
            x = int(rng.integers(0, w))
            scene[:, x:x + int(rng.integers(1, 5))] *= 0.4
    scene += 6 * rng.standard_normal((h, w, 1), dtype=np.float32)
    img = Image.fromarray(np.clip(scene, 0, 255).astype(np.uint8))
    return np.asarray(img.filter(ImageFilter.GaussianBlur(1.5))).astype(np.float32)


def homography(src, dst):
    """Coefficients that map output points `dst` back to input points `src` (Pillow's order)."""
    a, b = [], []
    for (x, y), (u, v) in zip(dst, src):
        a.append([x, y, 1, 0, 0, 0, -u * x, -u * y])
        a.append([0, 0, 0, x, y, 1, -v * x, -v * y])
        b += [u, v]
    return np.linalg.solve(np.array(a, dtype=np.float64), np.array(b, dtype=np.float64))


def compose(rng, ink, linear, params, canvas_size, narrow=False):
    w, h = canvas_size
    scene = background(rng, canvas_size)
    if ink is not None:
        lo, hi = params["m1"] if linear or narrow else params["m2"]
        module = rng.uniform(lo, hi)
        sh, sw = ink.shape
        module = min(module, 0.8 * w / sw, 0.8 * h / sh)
        paper = rng.uniform(215, 245)
        contrast = rng.uniform(*params["contrast"])
        dark = paper - contrast * (paper - 15)
        if params["invert"]:
            fore, back = paper, dark  # light bars or modules on a dark label
        else:
            fore, back = dark, paper
        flat = np.where(ink, fore, back).astype(np.float32)
        flat = np.repeat(np.repeat(flat, HIRES_MODULE, axis=0), HIRES_MODULE, axis=1)
        # Grey plus coverage in one picture, so one warp moves both.
        label = Image.fromarray(np.clip(flat, 0, 255).astype(np.uint8)).convert("LA")

        big = (w * SUPERSAMPLE, h * SUPERSAMPLE)
        scale = module * SUPERSAMPLE / HIRES_MODULE
        half_w, half_h = label.size[0] * scale / 2, label.size[1] * scale / 2
        angle = math.radians(rng.uniform(-params["rot"], params["rot"]))
        if params.get("quarters"):
            angle += math.pi / 2 * int(rng.integers(1, 4))
        corners = np.array([[-half_w, -half_h], [half_w, -half_h],
                            [half_w, half_h], [-half_w, half_h]])
        jitter = params["persp"] * max(half_w, half_h) * 2
        corners += rng.uniform(-jitter, jitter, corners.shape)
        rot = np.array([[math.cos(angle), -math.sin(angle)], [math.sin(angle), math.cos(angle)]])
        corners = corners @ rot.T
        span = corners.max(axis=0) - corners.min(axis=0)
        room_x = max(big[0] - span[0], 2.0) / 2
        room_y = max(big[1] - span[1], 2.0) / 2
        centre = np.array([big[0] / 2 + rng.uniform(-room_x, room_x) * 0.8,
                           big[1] / 2 + rng.uniform(-room_y, room_y) * 0.8])
        dst = corners + centre
        src = [(0, 0), (label.size[0], 0), (label.size[0], label.size[1]), (0, label.size[1])]
        coeffs = homography(src, dst)
        warped = label.transform(big, Image.PERSPECTIVE, tuple(coeffs), Image.BILINEAR)
        warped = np.asarray(warped.resize(canvas_size, Image.BOX)).astype(np.float32)
        alpha = warped[..., 1] / 255
        # Coverage-weighted grey: the premultiplied edge must not fade to black.
        warped = warped[..., 0] / np.maximum(alpha, 1e-3)
        tint = rng.uniform(0.92, 1.0, 3).astype(np.float32)
        scene = scene * (1 - alpha[..., None]) + (warped[..., None] * tint) * alpha[..., None]
    if params["light"] > 0:
        # Light falling off across the picture, the commonest trouble of a phone photo.
        direction = rng.uniform(0, 2 * math.pi)
        yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
        ramp = (xx / w - 0.5) * math.cos(direction) + (yy / h - 0.5) * math.sin(direction)
        scene *= (1 - params["light"] * (ramp + 0.5))[..., None]
    img = Image.fromarray(np.clip(scene, 0, 255).astype(np.uint8))
    if params["blur"] > 0:
        img = img.filter(ImageFilter.GaussianBlur(params["blur"]))
    noisy = np.asarray(img).astype(np.float32) + params["noise"] * rng.standard_normal((h, w, 3), dtype=np.float32)
    img = Image.fromarray(np.clip(noisy, 0, 255).astype(np.uint8))
    buf = io.BytesIO()
    img.save(buf, "JPEG", quality=params["jpeg"])
    return buf.getvalue()


def clean_text(text):
    return text.replace("\t", " ").replace("\n", " ")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out_dir")
    parser.add_argument("--seed", type=int, default=8)
    parser.add_argument("--per-format", type=int, default=3,
                        help="symbols per linear symbology (QR and Data Matrix get two more)")
    parser.add_argument("--no-sheets", action="store_true",
                        help="leave out OUT_DIR/sheets/, the pictures of many symbols (sheets.py)")
    args = parser.parse_args()
    os.makedirs(args.out_dir, exist_ok=True)
    rng = np.random.default_rng(args.seed)
    # Levels added later draw from a stream of their own, so the pictures of the older levels
    # stay what they were for a seed.
    later_rng = np.random.default_rng(args.seed + 1000)
    # So do formats added later, for their symbols and all their pictures, each its own.
    later_formats_rng = np.random.default_rng(args.seed + 2000)
    pdf_rng = np.random.default_rng(args.seed + 3000)
    databar_rng = np.random.default_rng(args.seed + 4000)
    older = make_symbols(rng, args.per_format)
    later = make_later_symbols(later_formats_rng, args.per_format)
    pdf417 = make_pdf417_symbols(pdf_rng, args.per_format)
    symbols = older + later + pdf417 + make_databar_more_symbols(databar_rng, args.per_format)
    rows = []
    with tempfile.TemporaryDirectory() as workdir:
        for index, (fmt, text, command) in enumerate(symbols):
            ink, linear = render_symbol(fmt, text, command, workdir)
            for level, params in LEVELS.items():
                name = f"{level}/{fmt.lower().replace('+', '_plus')}-{index:02d}.jpg"
                path = os.path.join(args.out_dir, name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                stream = (databar_rng if index >= len(older) + len(later) + len(pdf417)
                          else pdf_rng if index >= len(older) + len(later)
                          else later_formats_rng if index >= len(older)
                          else later_rng if level in LATER_LEVELS else rng)
                with open(path, "wb") as f:
                    f.write(compose(stream, ink, linear, params, CANVAS, narrow=fmt == "PDF_417"))
                rows.append((name, fmt, clean_text(text), level, ""))
    for i in range(NO_CODE_PICTURES):
        level = [lv for lv in LEVELS if lv not in LATER_LEVELS][i % (len(LEVELS) - len(LATER_LEVELS))]
        name = f"0-no-code/scene-{i:02d}.jpg"
        path = os.path.join(args.out_dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(compose(rng, None, True, LEVELS[level], CANVAS))
        rows.append((name, "NONE", "", "0-no-code", "no symbol: any read is a misread"))
    with open(os.path.join(args.out_dir, "manifest.tsv"), "w", encoding="utf-8") as f:
        f.write("file\tformat\texpected\tlevel\tnote\n")
        for row in rows:
            f.write("\t".join(row) + "\n")
    print(f"generate: {len(rows)} pictures from {len(symbols)} symbols in {args.out_dir}",
          file=sys.stderr)
    if not args.no_sheets:
        import sheets  # beside this file; it imports this module's symbol helpers
        pictures = sheets.make_sheets(os.path.join(args.out_dir, "sheets"), args.seed, False)
        print(f"generate: {len(pictures)} pictures of sheets holding "
              f"{sum(len(p['symbols']) for p in pictures)} symbols in {args.out_dir}/sheets",
              file=sys.stderr)


if __name__ == "__main__":
    main()
