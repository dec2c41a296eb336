"""Per-symbol scoring for compare.py: every symbol a picture holds counts, not every picture.

- Generated sheets (generate.py's OUT_DIR/sheets/manifest.json, made by sheets.py): a listed
  symbol counts as read when a decoded symbol of its format has its text and, when the decoder
  says where it found it, lies in its outline (the centre of the decoded outline). Each decoded
  symbol is used once. The same physical symbol reported twice is a duplicate; a text that no
  listed symbol holds is wrong; a listed text found outside its symbol's outline is misplaced.
  Decoders that give no place (zbarimg, dmtxread) are matched by format and text alone.
- The real sets with labelled outlines (mixed-photos, qr-photos) are scored by the shared
  scripts in ../shared/tools, run as they are on every landing, and their output is tabled.
"""

import json
import os
import re
import subprocess
import sys
import time
from collections import defaultdict


class Found:
    """One decoded symbol: format, text, add-on, centre (None when the decoder gives no place)
    and whether the decoder says it is a message joined from structured-append parts."""

    def __init__(self, fmt, text, addon="", centre=None, joined=False):
        self.format, self.text, self.addon = fmt, text, addon
        self.centre, self.joined = centre, joined


def _corners(value):
    """[[x, y], ...] or [{"x": x, "y": y}, ...] as (x, y) pairs; [] for anything else."""
    pts = []
    for p in value or []:
        if isinstance(p, dict) and "x" in p and "y" in p:
            pts.append((float(p["x"]), float(p["y"])))
        elif isinstance(p, (list, tuple)) and len(p) >= 2:
            pts.append((float(p[0]), float(p[1])))
    return pts


def tavoli_symbols(out):
    """tavoli-scan --json: JSON Lines with one object per symbol ("file", "format", "text",
    "position"; a file with none gives one object with "text": null; a joined structured-append
    message carries "structuredAppend": {"joined": [...]}, in older forms metadata
    STRUCTURED_APPEND_JOINED), or the older one object per file with
    "points", or an object holding a "symbols" list."""
    found = []
    for line in out.decode("utf-8", "replace").splitlines():
        try:
            obj = json.loads(line)
        except ValueError:
            continue
        if not isinstance(obj, dict):
            continue
        for s in obj.get("symbols", [obj]):
            if not isinstance(s, dict) or s.get("text") is None:
                continue
            meta = s.get("metadata") or {}
            addon = s.get("addOn") or meta.get("UPC_EAN_EXTENSION") or ""
            # The outline's centre when there is one; else the reference points' (the older
            # form gave a QR's finder centres, three of which frame the symbol).
            pts = _corners(s.get("position"))[:4] or _corners(s.get("points"))[:3]
            centre = (sum(x for x, _ in pts) / len(pts),
                      sum(y for _, y in pts) / len(pts)) if pts else None
            appended = s.get("structuredAppend") or {}
            joined = bool(meta.get("STRUCTURED_APPEND_JOINED") or
                          (isinstance(appended, dict) and
                           (appended.get("joined") or appended.get("joinedParts"))))
            found.append(Found(s.get("format", ""), s["text"], str(addon), centre, joined))
    return found


def dmtx_symbols(out):
    """dmtxread -n: one text a line."""
    return [Found("DATA_MATRIX", t) for t in out.decode("utf-8", "replace").splitlines() if t]


# ---------------------------------------------------------------------------------------------
# Sheets.


def load_sheets(corpus):
    path = os.path.join(corpus, "sheets", "manifest.json")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        pictures = json.load(f)["pictures"]
    for p in pictures:
        p["path"] = os.path.join(corpus, "sheets", p["file"])
    return pictures


EDGE_PX = 3.0  # a linear symbol read on its first row of bars has its centre on the edge


def inside(point, outline, margin=EDGE_PX):
    """The point lies in the convex outline (either turning direction: on one side of every
    edge) or within `margin` pixels of an edge."""
    x, y = point
    signs, nearest = set(), float("inf")
    for i, (ax, ay) in enumerate(outline):
        bx, by = outline[(i + 1) % len(outline)]
        cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax)
        if cross:
            signs.add(cross > 0)
        length2 = (bx - ax) ** 2 + (by - ay) ** 2
        t = 0.0 if not length2 else max(0.0, min(1.0, ((x - ax) * (bx - ax) +
                                                        (y - ay) * (by - ay)) / length2))
        nearest = min(nearest, ((x - ax - t * (bx - ax)) ** 2 + (y - ay - t * (by - ay)) ** 2))
    return len(signs) < 2 or nearest <= margin * margin


def score_sheet(picture, found, formats, key):
    """Counts for one decoder on one sheet. `formats`: what the decoder reads (other symbols are
    not counted for it); key(format, text, addon): the form in which texts are compared."""
    listed = [s for s in picture["symbols"] if s["format"] in formats]
    joined = [j for j in picture["joined"] if j["format"] in formats]
    used, joined_used = [False] * len(listed), [False] * len(joined)
    keys = [key(s["format"], s["text"], "") for s in listed]
    joined_keys = [key(j["format"], j["text"], "") for j in joined]
    c = dict(listed=len(listed) + len(joined), read=0, wrong=0, duplicate=0, misplaced=0)
    by_format = defaultdict(lambda: [0, 0])
    for s in listed:
        by_format[s["format"]][1] += 1
    for j in joined:
        by_format[j["format"] + " joined"][1] += 1
    for f in found:
        k = key(f.format, f.text, f.addon)
        if f.centre is None:
            here = list(range(len(listed)))
        else:
            here = [i for i, s in enumerate(listed) if inside(f.centre, s["outline"])]
        same = [i for i in here if keys[i] == k]
        if same:
            free = [i for i in same if not used[i]]
            if free:
                used[free[0]] = True
                c["read"] += 1
                by_format[listed[free[0]]["format"]][0] += 1
            else:
                c["duplicate"] += 1
            continue
        if k in joined_keys:
            free = [i for i, jk in enumerate(joined_keys) if jk == k and not joined_used[i]]
            if free:
                joined_used[free[0]] = True
                c["read"] += 1
                by_format[joined[free[0]]["format"] + " joined"][0] += 1
            else:
                c["duplicate"] += 1
            continue
        if k in keys:
            c["misplaced"] += 1  # a listed text, reported away from every symbol holding it
        else:
            c["wrong"] += 1
    return c, dict(by_format)


def _add(total, counts):
    for name, value in counts.items():
        total[name] = total.get(name, 0) + value


def sheet_section(names, sheet_runs):
    """Report lines for the sheets; sheet_runs: dicts with decoder, level, kind, counts,
    by_format, wall, cpu, timed_out."""
    if not sheet_runs:
        return ["", "## Per symbol: generated sheets", "",
                "No sheets in the corpus (generate.py --no-sheets, or an older corpus)."]
    lines = ["", "## Per symbol: generated sheets", "",
             "Every symbol of every sheet counts. *read* = a decoded symbol of the listed format "
             "and text whose outline's centre lies in the listed outline (zbar and dmtxread give "
             "no outline here: format and text alone, each decoded symbol used once); a "
             "structured-append message joined from all its parts counts as one more symbol. "
             "**wrong**: a text no symbol of the sheet holds, or the wrong text at a symbol's "
             "place; *dup*: the same symbol reported again; *misplaced*: a listed text reported "
             "outside its symbol. Each decoder is counted on the formats it reads.", "",
             "| Level | Decoder | read/listed | % | wrong | dup | misplaced | median ms | "
             "CPU s | timeouts |", "|---|---|---|---|---|---|---|---|---|---|"]
    levels = sorted({r["level"] for r in sheet_runs}, key=lambda v: (v != "png", v))
    for level in levels + ["all"]:
        for name in names:
            chosen = [r for r in sheet_runs if r["decoder"] == name and
                      (level == "all" or r["level"] == level)]
            if not chosen:
                continue
            t = {}
            for r in chosen:
                _add(t, r["counts"])
            walls = sorted(1000 * r["wall"] for r in chosen)
            lines.append(f"| {level} | {name} | {t['read']}/{t['listed']} | "
                         f"{100 * t['read'] / max(t['listed'], 1):.1f} | {t['wrong']} | "
                         f"{t['duplicate']} | {t['misplaced']} | {walls[len(walls) // 2]:.0f} | "
                         f"{sum(r['cpu'] for r in chosen):.2f} | "
                         f"{sum(1 for r in chosen if r['timed_out'])} |")
    for title, field in (("kind of sheet", "kind"), ("format", None)):
        lines += ["", f"### Sheets by {title} (read/listed, **wrong**, dup)", "",
                  f"| Level | {title.capitalize()} | " + " | ".join(names) + " |",
                  "|---|---|" + "---|" * len(names)]
        for level in levels:
            groups = defaultdict(lambda: defaultdict(dict))
            for r in sheet_runs:
                if r["level"] != level:
                    continue
                if field:
                    _add(groups[r[field]][r["decoder"]], r["counts"])
                else:
                    for fmt, (read, n) in r["by_format"].items():
                        _add(groups[fmt][r["decoder"]], dict(read=read, listed=n))
            for value in sorted(groups):
                cells = []
                for name in names:
                    t = groups[value].get(name)
                    if not t or not t.get("listed"):
                        cells.append("—")
                        continue
                    cell = f"{t['read']}/{t['listed']}"
                    if t.get("wrong"):
                        cell += f" **{t['wrong']} wrong**"
                    if t.get("duplicate"):
                        cell += f" {t['duplicate']} dup"
                    cells.append(cell)
                lines.append(f"| {level} | {value} | " + " | ".join(cells) + " |")
    return lines


# ---------------------------------------------------------------------------------------------
# Real sets through the shared scoring scripts.

ROW = re.compile(r"^(\S+)\s+(\d+)/(\d+)$")
TOTAL = re.compile(r"^TOTAL (\d+)/(\d+) ([\d.]+)% ([\d.]+) s CPU, (\d+) (.*)$")


def run_script(script, folder, decoder, binary, extra, timeout):
    """One shared scoring script's figures: ({row: (read, labelled)}, total dict) or an error
    string."""
    cmd = ["/usr/bin/python3", script, folder, decoder, binary] + extra
    start = time.perf_counter()
    try:
        result = subprocess.run(cmd, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return f"did not finish in {timeout} s"
    rows, total = {}, None
    for line in result.stdout.decode("utf-8", "replace").splitlines():
        m = TOTAL.match(line.strip())
        if m:
            total = dict(read=int(m[1]), labelled=int(m[2]), cpu=float(m[4]), extra=int(m[5]),
                         extra_name=m[6], wall=time.perf_counter() - start)
            continue
        m = ROW.match(line.strip())
        if m:
            rows[m[1]] = (int(m[2]), int(m[3]))
    if total is None:
        tail = result.stderr.decode("utf-8", "replace").strip().splitlines()[-1:]
        return "no figures" + (f" ({tail[0][:120]})" if tail else "")
    return rows, total


def realworld_section(args, have_zbar, have_dmtx):
    """Per-symbol tables of mixed-photos and qr-photos, each decoder through the shared
    script; empty when the scripts or the sets are missing."""
    tools = args.tools
    sets = [("mixed-photos", "score-annotated.py", "format",
             "a labelled symbol counts when a decoded symbol of its format has its text, each "
             "decoded symbol used once (formats tavoli does not read, such as PDF417, are listed "
             "but not in TOTAL); *wrong*: decoded texts that are no label of the picture"),
            ("qr-photos", "score-qr-photos.py", "category",
             "a labelled QR code counts when a decoded QR code lies inside its outline; zbar "
             "prints no outline, so its count of QR codes a picture (at most the labels) stands "
             "in; *outside*: decoded QR codes inside no label")]
    lines = []
    for folder, script, row_name, rule in sets:
        path = os.path.join(args.realworld, folder)
        script_path = os.path.join(tools, script)
        if not (os.path.isdir(path) and os.path.exists(script_path)):
            continue
        decoders = [("tavoli", "tavoli", args.tavoli, [])]
        if args.tavoli_harder:
            decoders.append(("tavoli-harder", "tavoli", args.tavoli, ["--try-harder", "--invert"]))
        if have_zbar:
            decoders.append(("zbar", "zbar", "zbarimg", []))
        if have_dmtx and folder == "mixed-photos":
            decoders.append(("dmtxread", "dmtx", "dmtxread", []))
        results = {}
        for name, decoder, binary, extra in decoders:
            print(f"compare: {folder} per symbol, {name}", file=sys.stderr)
            results[name] = run_script(script_path, path, decoder, binary, extra,
                                       args.script_timeout)
        ok = {n: r for n, r in results.items() if not isinstance(r, str)}
        lines += ["", f"## Per symbol: {folder}", "",
                  f"`{script}` from {tools}, run for each decoder: {rule}.", ""]
        for n, r in results.items():
            if isinstance(r, str):
                lines.append(f"- {n}: {r}.")
        if not ok:
            continue
        rows = sorted({row for r in ok.values() for row in r[0]})
        lines += ["", f"| {row_name.capitalize()} | " + " | ".join(ok) + " |",
                  "|---|" + "---|" * len(ok)]
        for row in rows:
            cells = [f"{r[0][row][0]}/{r[0][row][1]}" if row in r[0] else "—"
                     for r in ok.values()]
            lines.append(f"| {row} | " + " | ".join(cells) + " |")
        totals = [r[1] for r in ok.values()]
        lines.append("| **TOTAL** | " + " | ".join(
            f"**{t['read']}/{t['labelled']}** ({100 * t['read'] / max(t['labelled'], 1):.1f} %)"
            for t in totals) + " |")
        lines.append("| " + totals[0]["extra_name"] + " | " +
                     " | ".join(str(t["extra"]) for t in totals) + " |")
        lines.append("| CPU s | " + " | ".join(f"{t['cpu']:.1f}" for t in totals) + " |")
        lines.append("| wall s (two at a time) | " +
                     " | ".join(f"{t['wall']:.0f}" for t in totals) + " |")
    return lines
