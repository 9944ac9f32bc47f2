#!/usr/bin/env python3
"""Draws the picture of the printer test page (resource 1047).

The picture is a colour wheel around a disc of eight grey steps, framed
by thin black circles, on a white square. Printed, it shows at a glance
whether the printer reproduces hue, saturation and grey levels. Only the
standard library is used (zlib and struct write the PNG file).

Usage: make_test_page_picture.py [output.png]
The default output is resources/kestrel569/test-page.png beside this
script's folder.
"""

import colorsys
import math
import os
import struct
import sys
import zlib

SIZE = 192           # width and height in pixels
SUPERSAMPLE = 3      # samples per pixel in each direction (smooth edges)
OUTER = 88.0         # outer radius of the colour ring
INNER = 44.0         # inner radius of the colour ring, radius of the grey disc
LINE = 1.6           # width of the black circles
GREY_STEPS = 8


def sample(x, y):
    """Colour (r, g, b) in 0..1 at the point (x, y), centre at the origin."""
    r = math.hypot(x, y)
    angle = math.atan2(-y, x)  # counter-clockwise, 0 at the right
    if abs(r - OUTER) <= LINE / 2 or abs(r - INNER) <= LINE / 2:
        return (0.0, 0.0, 0.0)
    if r > OUTER:
        return (1.0, 1.0, 1.0)
    if r > INNER:
        hue = (angle / (2 * math.pi)) % 1.0
        # Saturation grows from the inner edge to the outer edge.
        saturation = 0.35 + 0.65 * (r - INNER) / (OUTER - INNER)
        return colorsys.hsv_to_rgb(hue, saturation, 1.0)
    step = int(((angle + math.pi / 2) % (2 * math.pi)) / (2 * math.pi) * GREY_STEPS)
    grey = step / (GREY_STEPS - 1)
    return (grey, grey, grey)


def render():
    rows = []
    half = SIZE / 2
    n = SUPERSAMPLE
    for py in range(SIZE):
        row = bytearray([0])  # PNG filter type 0 (none) for every row
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    x = px + (sx + 0.5) / n - half
                    y = py + (sy + 0.5) / n - half
                    c = sample(x, y)
                    acc[0] += c[0]
                    acc[1] += c[1]
                    acc[2] += c[2]
            row.extend(min(255, int(round(v / (n * n) * 255))) for v in acc)
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, pixels):
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)  # 8-bit RGB
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
           + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))
    tmp = path + ".tmp"
    with open(tmp, "wb") as out:
        out.write(png)
    os.replace(tmp, path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "kestrel569", "test-page.png")
    path = sys.argv[1] if len(sys.argv) > 1 else default
    write_png(os.path.normpath(path), render())
    return 0


if __name__ == "__main__":
    sys.exit(main())
