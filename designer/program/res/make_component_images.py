#!/usr/bin/env python3
"""Writes items.bmp: the standard component images, 16 x 16 cells side by
side on the mask colour RGB(0, 255, 0). Cell 0 is the pointer, cell 23 the
image of a component without an icon; the others are tinted frames whose
inner marks tell them apart."""
import colorsys
import struct
import sys

CELLS = 64
SIZE = 16
MASK = (0, 255, 0)

ARROW = [
    "X...............",
    "XX..............",
    "XWX.............",
    "XWWX............",
    "XWWWX...........",
    "XWWWWX..........",
    "XWWWWWX.........",
    "XWWWWWWX........",
    "XWWWWWWWX.......",
    "XWWWWXXXXX......",
    "XWWXWWX.........",
    "XWX.XWWX........",
    "XX..XWWX........",
    "X....XWWX.......",
    ".....XWWX.......",
    "......XX........",
]


def cell(i):
    px = [[MASK] * SIZE for _ in range(SIZE)]
    if i == 0:
        for y, row in enumerate(ARROW):
            for x, c in enumerate(row):
                if c == "X":
                    px[y][x] = (0, 0, 0)
                elif c == "W":
                    px[y][x] = (255, 255, 255)
        return px
    if i == 23:  # a question mark on grey: no icon
        fill, edge = (192, 192, 192), (96, 96, 96)
    else:
        r, g, b = colorsys.hsv_to_rgb((i * 0.137) % 1.0, 0.55, 0.95)
        fill, edge = (int(r * 255), int(g * 255), int(b * 255)), (40, 40, 90)
    for y in range(2, 14):
        for x in range(1, 15):
            border = y in (2, 13) or x in (1, 14)
            px[y][x] = edge if border else fill
    # six bits of the number as marks in two rows of three
    for bit in range(6):
        if i & (1 << bit):
            bx = 3 + (bit % 3) * 4
            by = 5 + (bit // 3) * 4
            for dy in range(2):
                for dx in range(2):
                    px[by + dy][bx + dx] = edge
    return px


def main(path):
    width = CELLS * SIZE
    cells = [cell(i) for i in range(CELLS)]
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(SIZE - 1, -1, -1):
        row = bytearray()
        for i in range(CELLS):
            for x in range(SIZE):
                r, g, b = cells[i][y][x]
                row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, SIZE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "items.bmp")
