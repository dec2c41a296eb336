#!/usr/bin/env python3
"""Draws the window's placeholder picture and the program icon.

Run from anywhere: python3 app/resources/make-pictures.py
Writes placeholder.png (423 x 443, RGBA) and tavoli.png (128 x 128, RGBA) next to this script.
Needs only the Python standard library; the output is the same on every run.

The motif is a stylised QR code (three finder patterns, a field of rounded modules from a fixed
pseudo-random sequence, a viewfinder frame and a scan line). It is not a readable symbol.
"""

import math
import os
import struct
import zlib


class Canvas:
    """A straight-alpha RGBA canvas of floats that shapes are composited onto with 'over'."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def blend(self, x, y, colour, coverage):
        if coverage <= 0.0:
            return
        r, g, b, a = colour
        src_a = a * min(coverage, 1.0)
        pixel = self.pixels[y * self.width + x]
        dst_a = pixel[3]
        out_a = src_a + dst_a * (1.0 - src_a)
        if out_a <= 0.0:
            return
        for i, c in enumerate((r, g, b)):
            pixel[i] = (c * src_a + pixel[i] * dst_a * (1.0 - src_a)) / out_a
        pixel[3] = out_a

    def rounded_rect(self, left, top, right, bottom, radius, colour):
        """Fills a rectangle with rounded corners; edges are anti-aliased by signed distance."""
        cx = (left + right) / 2.0
        cy = (top + bottom) / 2.0
        hx = (right - left) / 2.0 - radius
        hy = (bottom - top) / 2.0 - radius
        for y in range(max(0, int(top) - 1), min(self.height, int(math.ceil(bottom)) + 1)):
            py = abs(y + 0.5 - cy) - hy
            for x in range(max(0, int(left) - 1), min(self.width, int(math.ceil(right)) + 1)):
                px = abs(x + 0.5 - cx) - hx
                outside = math.hypot(max(px, 0.0), max(py, 0.0))
                inside = min(max(px, py), 0.0)
                distance = outside + inside - radius
                self.blend(x, y, colour, 0.5 - distance)

    def frame(self, left, top, right, bottom, radius, thickness, colour, background):
        self.rounded_rect(left, top, right, bottom, radius, colour)
        self.rounded_rect(left + thickness, top + thickness, right - thickness,
                          bottom - thickness, max(radius - thickness, 0.0), background)

    def png(self):
        rows = []
        for y in range(self.height):
            row = bytearray([0])  # filter type None
            for x in range(self.width):
                r, g, b, a = self.pixels[y * self.width + x]
                row += bytes(int(round(max(0.0, min(1.0, v)) * 255)) for v in (r, g, b, a))
            rows.append(bytes(row))
        raw = b"".join(rows)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def rgba(hex_colour, alpha=1.0):
    value = int(hex_colour.lstrip("#"), 16)
    return ((value >> 16 & 0xFF) / 255.0, (value >> 8 & 0xFF) / 255.0, (value & 0xFF) / 255.0,
            alpha)


CARD = rgba("#F4F9FE")
CARD_EDGE = rgba("#7DB8EA")
FINDER = rgba("#1E5A96")
MODULE = rgba("#2F74B5")
ACCENT = rgba("#E8504A", 0.85)
CLEAR = (0.0, 0.0, 0.0, 0.0)
MODULES = 21


def module_field():
    """Which modules are dark: finder patterns at three corners, a timing-like border around
    them kept light, and a fixed pseudo-random fill elsewhere (a linear congruential sequence,
    so the picture never changes)."""
    dark = [[False] * MODULES for _ in range(MODULES)]
    reserved = [[False] * MODULES for _ in range(MODULES)]
    for oy, ox in ((0, 0), (0, MODULES - 7), (MODULES - 7, 0)):
        for y in range(-1, 8):
            for x in range(-1, 8):
                if 0 <= oy + y < MODULES and 0 <= ox + x < MODULES:
                    reserved[oy + y][ox + x] = True
    state = 20240607
    for y in range(MODULES):
        for x in range(MODULES):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            if not reserved[y][x]:
                dark[y][x] = (state >> 16) % 100 < 46
    return dark


def draw_motif(canvas, left, top, size, detailed):
    module = size / MODULES
    gap = module * 0.12
    field = module_field()
    for y in range(MODULES):
        for x in range(MODULES):
            if field[y][x]:
                canvas.rounded_rect(left + x * module + gap, top + y * module + gap,
                                    left + (x + 1) * module - gap, top + (y + 1) * module - gap,
                                    module * 0.3, MODULE)
    for oy, ox in ((0, 0), (0, MODULES - 7), (MODULES - 7, 0)):
        fx = left + ox * module
        fy = top + oy * module
        canvas.frame(fx, fy, fx + 7 * module, fy + 7 * module, module * 1.6, module, FINDER,
                     CLEAR if not detailed else CARD)
        canvas.rounded_rect(fx + 2 * module, fy + 2 * module, fx + 5 * module, fy + 5 * module,
                            module * 0.8, FINDER)


def draw_viewfinder(canvas, left, top, right, bottom, length, thickness, colour):
    for cx, cy, sx, sy in ((left, top, 1, 1), (right, top, -1, 1), (left, bottom, 1, -1),
                           (right, bottom, -1, -1)):
        x0, x1 = sorted((cx, cx + sx * length))
        y0, y1 = sorted((cy, cy + sy * thickness))
        canvas.rounded_rect(x0, y0, x1, y1, thickness / 2.0, colour)
        x0, x1 = sorted((cx, cx + sx * thickness))
        y0, y1 = sorted((cy, cy + sy * length))
        canvas.rounded_rect(x0, y0, x1, y1, thickness / 2.0, colour)


def placeholder():
    canvas = Canvas(423, 443)
    canvas.frame(4, 4, 419, 439, 30, 3, CARD_EDGE, CARD)
    motif = 294
    left = (423 - motif) / 2.0
    top = (443 - motif) / 2.0
    draw_motif(canvas, left, top, motif, True)
    draw_viewfinder(canvas, left - 30, top - 30, left + motif + 30, top + motif + 30, 46, 7,
                    FINDER)
    canvas.rounded_rect(left - 18, top + motif * 0.56, left + motif + 18, top + motif * 0.56 + 5,
                        2.5, ACCENT)
    return canvas


def icon():
    canvas = Canvas(128, 128)
    canvas.frame(2, 2, 126, 126, 22, 3, CARD_EDGE, CARD)
    draw_motif(canvas, 22, 22, 84, True)
    canvas.rounded_rect(12, 68, 116, 72, 2, ACCENT)
    return canvas


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, make in (("placeholder.png", placeholder), ("tavoli.png", icon)):
        with open(os.path.join(here, name), "wb") as out:
            out.write(make().png())


if __name__ == "__main__":
    main()
