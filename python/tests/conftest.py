"""Shared fixtures: the repository's test pictures, read once."""

import os
from pathlib import Path

import numpy as np
import pytest
from PIL import Image

FIXTURES = Path(
    os.environ.get("TAVOLI_FIXTURES_DIR", Path(__file__).resolve().parents[2] / "tests" / "fixtures")
)


def fixture_path(name: str) -> Path:
    return FIXTURES / name


def grey_array(name: str) -> np.ndarray:
    with Image.open(fixture_path(name)) as image:
        return np.asarray(image.convert("L"))


def summary(barcodes):
    """What must agree between two reads of the same picture."""
    return [(b.format.name, b.text, b.position) for b in barcodes]


@pytest.fixture(scope="session")
def several():
    """QR Code 'Tavoli first', Data Matrix 'Data Matrix ECC 200', EAN-13 '5901234123457'."""
    return grey_array("cli/several-symbols.png")
