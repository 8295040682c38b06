#!/usr/bin/env python3
"""Renders the one Quillmere drawing (Quillmere/icon/quillmere.svg) into the
Windows application icon Quillmere/icon/Quillmere.ico (13 images, 16x16 to
256x256), its resource script Quillmere/icon/Quillmere.rc, and the window
icon file Quillmere/FLogo.ui (a PNG). Standard library only; the drawing may
use rect (with rx), ellipse, circle and polygon elements with a solid fill.
Usage: scripts/make_icon.py   (the outputs are committed; run it after
changing the drawing)."""

import os
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DRAWING = os.path.join(ROOT, "Quillmere", "icon", "quillmere.svg")
ICO = os.path.join(ROOT, "Quillmere", "icon", "Quillmere.ico")
RC = os.path.join(ROOT, "Quillmere", "icon", "Quillmere.rc")
LOGO = os.path.join(ROOT, "Quillmere", "FLogo.ui")

SIZES = [16, 20, 24, 30, 32, 36, 40, 48, 60, 64, 96, 128, 256]
LOGO_SIZE = 128
SAMPLES = 4  # per axis and pixel


def parse_colour(text):
    text = text.strip().lstrip("#")
    if len(text) == 3:
        text = "".join(c * 2 for c in text)
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def rounded_rect(x, y, w, h, r):
    r = min(r, w / 2, h / 2)

    def inside(px, py):
        if not (x <= px <= x + w and y <= py <= y + h):
            return False
        cx = min(max(px, x + r), x + w - r)
        cy = min(max(py, y + r), y + h - r)
        return (px - cx) ** 2 + (py - cy) ** 2 <= r * r
    return inside, (x, y, x + w, y + h)


def ellipse(cx, cy, rx, ry):
    def inside(px, py):
        return ((px - cx) / rx) ** 2 + ((py - cy) / ry) ** 2 <= 1.0
    return inside, (cx - rx, cy - ry, cx + rx, cy + ry)


def polygon(points):
    def inside(px, py):
        result = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return inside, (min(xs), min(ys), max(xs), max(ys))


def load_drawing(path):
    root = ET.parse(path).getroot()
    view = [float(v) for v in root.get("viewBox", "0 0 256 256").split()]
    shapes = []
    for element in root.iter():
        tag = element.tag.split("}")[-1]
        get = lambda name, default=0.0: float(element.get(name, default))
        if tag == "rect":
            shape = rounded_rect(get("x"), get("y"), get("width"), get("height"), get("rx"))
        elif tag == "ellipse":
            shape = ellipse(get("cx"), get("cy"), get("rx"), get("ry"))
        elif tag == "circle":
            shape = ellipse(get("cx"), get("cy"), get("r"), get("r"))
        elif tag == "polygon":
            numbers = [float(v) for v in element.get("points").replace(",", " ").split()]
            shape = polygon(list(zip(numbers[0::2], numbers[1::2])))
        else:
            continue
        shapes.append((shape[0], shape[1], parse_colour(element.get("fill"))))
    return view, shapes


def render(view, shapes, size):
    """Rows of RGBA bytes, top row first, with straight (not premultiplied) alpha."""
    vx, vy, vw, vh = view
    rows = []
    n = SAMPLES * SAMPLES
    for row in range(size):
        line = bytearray()
        for col in range(size):
            r = g = b = covered = 0
            for sy in range(SAMPLES):
                py = vy + (row + (sy + 0.5) / SAMPLES) * vh / size
                for sx in range(SAMPLES):
                    px = vx + (col + (sx + 0.5) / SAMPLES) * vw / size
                    for inside, (x0, y0, x1, y1), colour in reversed(shapes):
                        if x0 <= px <= x1 and y0 <= py <= y1 and inside(px, py):
                            r += colour[0]
                            g += colour[1]
                            b += colour[2]
                            covered += 1
                            break
            if covered:
                line += bytes((round(r / covered), round(g / covered), round(b / covered),
                               round(255 * covered / n)))
            else:
                line += bytes(4)
        rows.append(bytes(line))
    return rows


def png(rows, size):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib(rows, size):
    """A 32-bit icon bitmap: BGRA rows bottom-up, then an all-clear AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for i in range(0, len(row), 4):
            pixels += bytes((row[i + 2], row[i + 1], row[i], row[i + 3]))
    mask_row = ((size + 31) // 32) * 4
    return header + bytes(pixels) + bytes(mask_row * size)


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main():
    view, shapes = load_drawing(DRAWING)
    images = []
    for size in SIZES:
        rows = render(view, shapes, size)
        # Large images as PNG keep the file small; small ones as bitmaps suit
        # every reader.
        images.append((size, png(rows, size) if size >= 256 else dib(rows, size)))
        print("rendered %dx%d" % (size, size), file=sys.stderr)
    with open(ICO, "wb") as f:
        f.write(ico(images))
    with open(RC, "w", newline="\r\n") as f:
        f.write("// Generated by scripts/make_icon.py from quillmere.svg.\n"
                "IDI_ICON1 ICON \"Quillmere.ico\"\n")
    with open(LOGO, "wb") as f:
        f.write(png(render(view, shapes, LOGO_SIZE), LOGO_SIZE))


if __name__ == "__main__":
    main()
