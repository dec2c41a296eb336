"""Shared by the Python benchmarks: the package from the build tree and the test pictures."""

import sys
from pathlib import Path

import numpy as np
from PIL import Image

ROOT = Path(__file__).resolve().parents[2]
FIXTURES = ROOT / "tests" / "fixtures"


def import_tavoli(build: Path):
    """tavoli from build/python (built with -DTAVOLI_BUILD_PYTHON=ON) unless one is installed."""
    sys.path.insert(0, str(build / "python"))
    import tavoli

    return tavoli


def grey_fixture(name: str) -> np.ndarray:
    with Image.open(FIXTURES / name) as image:
        return np.asarray(image.convert("L"))


def scene(width: int = 1600, height: int = 1200, seed: int = 8) -> np.ndarray:
    """A photo-like grey picture (light falling off, soft bands, noise) with the QR Code, Data
    Matrix and EAN-13 of tests/fixtures/cli/several-symbols.png in the middle, slightly dimmed."""
    random = np.random.default_rng(seed)
    y, x = np.mgrid[0:height, 0:width]
    light = 70 + 60 * (2 * width - x - y / 2) / (2 * width)
    bands = ((x // (width // 13)) * 7 + (y // (height // 9)) * 11) % 5 * 18
    picture = light + bands + random.normal(0, 4, (height, width))
    symbols = grey_fixture("cli/several-symbols.png").astype(np.float64) * 0.7 + 40
    top = (height - symbols.shape[0]) // 2
    left = (width - symbols.shape[1]) // 2
    picture[top : top + symbols.shape[0], left : left + symbols.shape[1]] = symbols
    return np.clip(picture, 0, 255).astype(np.uint8)
