#!/usr/bin/python3
"""QR symbols with 8-pixel modules in camera-sized pictures with sensor noise, read by tavoli-scan
and zbarimg: how often each reads the right text.

    bench/corpus/qr_noise.py OUT_DIR TAVOLI_SCAN [--seed N] [--per-case N]

Pictures: 640×480, 1024×768, 1600×1200 and 2400×1800; Gaussian noise of σ 6, 8 and 10 grey levels
on a print of grey ink on grey paper under a soft light gradient, the symbol (qrencode, 8-pixel
modules) at a random place. Nothing here is committed but this script.
"""

import argparse
import os
import subprocess
import tempfile

import numpy as np
from PIL import Image

SIZES = [(640, 480), (1024, 768), (1600, 1200), (2400, 1800)]
SIGMAS = [6, 8, 10]


def symbol(text):
    with tempfile.NamedTemporaryFile(suffix=".png") as f:
        subprocess.run(["qrencode", "-s", "8", "-m", "4", "-o", f.name, text], check=True)
        return np.array(Image.open(f.name).convert("RGBA").convert("L")) < 128


def picture(rng, size, sigma, dark):
    w, h = size
    x = np.linspace(0.0, 1.0, w)[None, :]
    y = np.linspace(0.0, 1.0, h)[:, None]
    light = 0.85 + 0.15 * (rng.uniform(-1, 1) * x + rng.uniform(-1, 1) * y)
    paper = 205.0 * light
    ink = 55.0 * light
    grey = np.broadcast_to(paper, (h, w)).copy()
    sh, sw = dark.shape
    top = rng.integers(0, h - sh)
    left = rng.integers(0, w - sw)
    region = grey[top:top + sh, left:left + sw]
    region[dark] = np.broadcast_to(ink, (h, w))[top:top + sh, left:left + sw][dark]
    grey += rng.normal(0.0, sigma, (h, w))
    return Image.fromarray(np.clip(grey, 0, 255).astype(np.uint8))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("tavoli")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--per-case", type=int, default=4)
    args = parser.parse_args()
    rng = np.random.default_rng(args.seed)
    os.makedirs(args.out, exist_ok=True)
    totals = {"tavoli": 0, "zbar": 0}
    count = 0
    for size in SIZES:
        for sigma in SIGMAS:
            read = {"tavoli": 0, "zbar": 0}
            for k in range(args.per_case):
                text = f"NOISE-{size[0]}-{sigma}-{k}-{rng.integers(1 << 30)}"
                path = os.path.join(args.out, f"{size[0]}x{size[1]}-s{sigma}-{k}.png")
                picture(rng, size, sigma, symbol(text)).save(path)
                out = subprocess.run([args.tavoli, "--raw", "--format", "QR_CODE", path],
                                     capture_output=True, text=True).stdout
                read["tavoli"] += text in out.splitlines()
                out = subprocess.run(["zbarimg", "-q", "--raw", "--nodbus", "-Sdisable",
                                      "-Sqrcode.enable", path], capture_output=True,
                                     text=True).stdout
                read["zbar"] += text in out.splitlines()
                count += 1
            print(f"{size[0]}x{size[1]} σ{sigma}: tavoli {read['tavoli']}/{args.per_case}, "
                  f"zbar {read['zbar']}/{args.per_case}")
            for key in totals:
                totals[key] += read[key]
    print(f"TOTAL tavoli {totals['tavoli']}/{count}, zbar {totals['zbar']}/{count}")


if __name__ == "__main__":
    main()
