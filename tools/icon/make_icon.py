#!/usr/bin/env python3
"""Draws the program's icon (a horn in a round blue badge, the same mark the window's title strip shows)
and writes it as a Windows .ico with 32-bit images at several sizes. Standard library only.

    make_icon.py OUT.ico
"""

import struct
import sys

BADGE = (58, 112, 170)      # the title strip's blue
RIM = (36, 78, 128)
HORN = (246, 250, 253)
# The horn's outline in a 100 x 100 square: from its wide mouth at the lower left to its tip at the
# upper right (the window's mark uses the same points).
HORN_POINTS = [(22, 78), (30, 56), (44, 40), (62, 30), (80, 22), (70, 36), (56, 48), (46, 62), (42, 80)]
SIZES = (16, 24, 32, 48, 64, 128)
SAMPLES = 4  # per axis, for smooth edges


def inside_polygon(x, y, points):
    inside = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def colour_at(u, v):
    """The mark at a point of the 100 x 100 square, or None outside the badge."""
    dx, dy = u - 50, v - 50
    distance = (dx * dx + dy * dy) ** 0.5
    if distance > 49:
        return None
    if inside_polygon(u, v, HORN_POINTS):
        return HORN
    if distance > 45:
        return RIM
    # A quiet light from the top.
    shade = 1.0 + 0.18 * (-(dy) / 50)
    return tuple(min(255, int(c * shade)) for c in BADGE)


def image(size):
    """BGRA rows, bottom row first, as the icon's bitmap wants them."""
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            total = [0, 0, 0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    u = (x + (sx + 0.5) / SAMPLES) * 100 / size
                    v = (y + (sy + 0.5) / SAMPLES) * 100 / size
                    c = colour_at(u, v)
                    if c is not None:
                        covered += 1
                        for k in range(3):
                            total[k] += c[k]
            if covered:
                r, g, b = (t // covered for t in total)
                alpha = covered * 255 // (SAMPLES * SAMPLES)
                row += bytes((b, g, r, alpha))
            else:
                row += bytes((0, 0, 0, 0))
        rows.append(bytes(row))
    rows.reverse()
    pixels = b"".join(rows)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)  # the alpha channel decides; the AND mask lets everything through
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    images = [(size, image(size)) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
