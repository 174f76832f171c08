#!/usr/bin/env python3
"""Writes the images of the project trees, 16 x 16 cells side by side:

tree.bmp      (bitmap 145, mask colour RGB(255, 0, 0)): images 0 to 55, one
              per tree item kind (53, 54 and 55 the form, script and file
              groups);
tree_scm.bmp  (bitmap 217, mask colour RGB(0, 255, 0)): images 56 to 63, the
              checked-out forms of the items under source control (56 group,
              57 form, 58 form with its own script, 59 script, 60 plain file,
              61 dataset, 62 project, 63 web page), each the item's image with
              a red check mark.

With --png DIR it also writes the two strips enlarged four times as PNG
files for a look."""
import os
import struct
import sys
import zlib

SIZE = 16
RED = (255, 0, 0)
GREEN = (0, 255, 0)

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
LIGHT = (208, 208, 208)
NAVY = (0, 0, 128)
BLUE = (40, 90, 210)
SKY = (150, 200, 250)
TEAL = (0, 128, 128)
OLIVE = (96, 128, 0)
LEAF = (40, 150, 40)
DARKGREEN = (0, 100, 0)
FOLDER = (240, 200, 80)
FOLDEREDGE = (150, 110, 20)
ORANGE = (240, 140, 30)
BROWN = (130, 70, 20)
PURPLE = (128, 40, 160)
MAGENTA = (200, 40, 150)
CRIMSON = (190, 20, 40)
GOLD = (250, 210, 0)

# A 3 x 5 font for the few letters the images carry.
FONT = {
    "f": ["..X", ".X.", "XXX", ".X.", ".X."],
    "x": ["...", "X.X", ".X.", "X.X", "..."],
    "A": [".X.", "X.X", "XXX", "X.X", "X.X"],
    "(": [".X", "X.", "X.", "X.", ".X"],
    ")": ["X.", ".X", ".X", ".X", "X."],
    "{": [".XX", ".X.", "X..", ".X.", ".XX"],
    "}": ["XX.", ".X.", "..X", ".X.", "XX."],
    "@": ["XXX", "X.X", "XXX", "X..", "XXX"],
}


class Cell:
    def __init__(self, mask):
        self.mask = mask
        self.px = [[mask] * SIZE for _ in range(SIZE)]

    def put(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, fill, edge=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                border = edge is not None and (y in (y0, y1) or x in (x0, x1))
                self.put(x, y, edge if border else fill)

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.put(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(y0, y1 + 1):
            self.put(x, y, c)

    def disc(self, cx, cy, r, fill, edge=None):
        for y in range(SIZE):
            for x in range(SIZE):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if d <= r * r:
                    inner = d <= (r - 1) * (r - 1)
                    self.put(x, y, fill if inner or edge is None else edge)

    def text(self, x, y, s, c):
        for ch in s:
            glyph = FONT[ch]
            for dy, row in enumerate(glyph):
                for dx, v in enumerate(row):
                    if v == "X":
                        self.put(x + dx, y + dy, c)
            x += len(glyph[0]) + 1


# ---------------------------------------------------------------------------
# Pictures


def folder(c, mark=None):
    c.rect(1, 3, 6, 4, FOLDER, FOLDEREDGE)
    c.rect(1, 4, 14, 13, FOLDER, FOLDEREDGE)
    c.hline(2, 13, 5, (255, 235, 150))
    if mark:
        mark(c)


def page(c, fill=WHITE, lines=None):
    c.rect(3, 1, 12, 14, fill, GREY)
    for y in range(1, 4):
        for x in range(13 - 4 + y - 1, 13):
            c.put(x, y, c.mask)
    c.vline(9, 1, 4, GREY)
    c.hline(9, 12, 4, GREY)
    for i, y in enumerate(range(1, 4)):
        c.put(9 + i + 1, y, GREY)
    for y, x0, x1, col in lines or []:
        c.hline(x0, x1, y, col)


def window(c, title=BLUE, x0=1, y0=2, x1=14, y1=13):
    c.rect(x0, y0, x1, y1, WHITE, NAVY)
    c.rect(x0 + 1, y0 + 1, x1 - 1, y0 + 2, title)
    c.put(x1 - 2, y0 + 1, WHITE)


def table(c, highlight=None):
    c.rect(1, 2, 14, 13, WHITE, NAVY)
    c.rect(2, 3, 13, 4, BLUE)
    for y in (7, 10):
        c.hline(2, 13, y, SKY)
    for x in (5, 9):
        c.vline(x, 5, 12, SKY)
    if highlight is not None:
        c.rect(highlight, 3, highlight + 3, 12, ORANGE)


def cylinder(c, col, x0=3, x1=12, y0=2, y1=13):
    c.rect(x0, y0 + 1, x1, y1 - 1, col)
    c.vline(x0, y0 + 1, y1 - 1, NAVY)
    c.vline(x1, y0 + 1, y1 - 1, NAVY)
    c.hline(x0 + 1, x1 - 1, y0, NAVY)
    c.hline(x0 + 1, x1 - 1, y0 + 2, NAVY)
    c.hline(x0 + 1, x1 - 1, y1, NAVY)
    c.hline(x0 + 1, x1 - 1, y0 + 1, SKY)


def gear(c, col, cx=8, cy=8):
    for dx, dy in ((0, -6), (0, 6), (-6, 0), (6, 0), (-4, -4), (4, 4), (-4, 4), (4, -4)):
        c.rect(cx + dx - 1 if dx <= 0 else cx + dx - 1, cy + dy - 1, cx + dx, cy + dy, col)
    c.disc(cx, cy, 5, col, NAVY)
    c.disc(cx, cy, 2, WHITE)


def globe(c, col=SKY, land=LEAF):
    c.disc(8, 8, 7, col, NAVY)
    for x, y in ((5, 4), (6, 4), (4, 5), (5, 5), (6, 5), (5, 6), (9, 8), (10, 8), (9, 9), (10, 9), (11, 9),
                 (10, 10), (6, 10), (7, 11)):
        c.put(x, y, land)
    c.hline(2, 14, 8, NAVY)
    c.vline(8, 2, 14, NAVY)


def cube(c, col, top):
    c.rect(2, 6, 10, 14, col, NAVY)
    for i in range(4):
        c.hline(3 + i, 11 + i - 1, 5 - i, top)
        c.put(11 + i, 5 - i, NAVY)
        c.vline(11 + i, 6 - i, 13 - i, col)
        c.put(11 + i, 14 - i, NAVY)
    c.hline(6, 14, 1, NAVY)
    c.vline(14, 1, 10, NAVY)


def plug(c, col):
    c.rect(4, 4, 11, 10, col, NAVY)
    c.vline(6, 1, 3, NAVY)
    c.vline(9, 1, 3, NAVY)
    c.vline(7, 11, 14, NAVY)
    c.vline(8, 11, 14, NAVY)


def picture(c):
    c.rect(1, 2, 14, 13, SKY, NAVY)
    c.disc(10, 5, 2, GOLD)
    for x in range(2, 14):
        h = 12 - abs(x - 6) // 1 if x < 10 else 12 - abs(x - 11)
        c.vline(x, max(7, h - 3), 12, LEAF)


def arrow_right(c, col, x0=2, y=8):
    c.hline(x0, x0 + 8, y, col)
    c.hline(x0, x0 + 8, y + 1, col)
    for i in range(4):
        c.vline(x0 + 9 - i, y - 3 + i, y + 4 - i, col)


def mark_window(c):
    c.rect(8, 8, 15, 14, WHITE, NAVY)
    c.hline(9, 14, 9, BLUE)


def mark_script(c):
    c.rect(9, 7, 15, 15, WHITE, GREY)
    c.hline(10, 13, 9, DARKGREEN)
    c.hline(11, 14, 11, PURPLE)
    c.hline(10, 12, 13, DARKGREEN)


def mark_table(c):
    c.rect(8, 8, 15, 15, WHITE, NAVY)
    c.hline(9, 14, 9, BLUE)
    c.hline(9, 14, 12, SKY)
    c.vline(11, 10, 14, SKY)


def mark_box(c):
    c.rect(9, 8, 15, 14, SKY, NAVY)
    c.rect(11, 10, 13, 12, BLUE)


def mark_x(c):
    c.rect(9, 8, 15, 14, WHITE, ORANGE)
    c.text(11, 9, "x", BROWN)


def mark_picture(c):
    c.rect(8, 8, 15, 15, SKY, NAVY)
    c.put(13, 10, GOLD)
    c.hline(9, 14, 14, LEAF)
    c.hline(10, 12, 13, LEAF)


def mark_plug(c):
    c.rect(10, 9, 14, 13, LIGHT, NAVY)
    c.vline(11, 7, 8, NAVY)
    c.vline(13, 7, 8, NAVY)
    c.vline(12, 14, 15, NAVY)


def mark_cylinder(c):
    cylinder(c, SKY, 9, 15, 8, 15)


def mark_brush(c):
    c.rect(9, 8, 15, 11, CRIMSON, NAVY)
    c.rect(12, 12, 13, 15, BROWN)


def mark_arrow(c):
    c.rect(8, 8, 15, 15, WHITE, GREY)
    c.hline(10, 13, 13, BLUE)
    c.vline(13, 10, 13, BLUE)
    c.hline(12, 14, 10, BLUE)
    c.put(13, 9, BLUE)


def mark_frame(c):
    c.rect(8, 8, 15, 15, WHITE, NAVY)
    c.rect(9, 9, 10, 14, TEAL)


def mark_gear(c):
    c.disc(12, 12, 3, GREY, NAVY)
    c.put(12, 12, WHITE)


def mark_puzzle(c):
    c.rect(9, 9, 14, 14, ORANGE, BROWN)
    c.rect(11, 7, 12, 8, ORANGE)


def mark_braces(c):
    c.rect(8, 8, 15, 15, WHITE, GREY)
    c.text(9, 9, "{", PURPLE)
    c.put(12, 11, PURPLE)
    c.text(13, 9, "}", PURPLE)


def mark_cube(col):
    def draw(c):
        c.rect(9, 9, 14, 14, col, NAVY)
        c.hline(10, 15, 8, NAVY)
        c.vline(15, 8, 13, NAVY)
    return draw


def mark_window_green(c):
    c.rect(8, 8, 15, 14, WHITE, NAVY)
    c.hline(9, 14, 9, LEAF)


def image_group_other(c):
    folder(c)


def image_form(c):
    window(c)
    c.rect(3, 7, 7, 8, LIGHT, GREY)
    c.rect(9, 7, 12, 11, SKY, NAVY)
    c.hline(3, 7, 11, GREY)


def image_form_script(c):
    window(c)
    c.rect(3, 7, 6, 8, LIGHT, GREY)
    c.rect(8, 7, 15, 15, WHITE, GREY)
    c.hline(9, 13, 9, DARKGREEN)
    c.hline(10, 14, 11, PURPLE)
    c.hline(9, 12, 13, DARKGREEN)


def image_component(c):
    c.rect(3, 3, 12, 12, LIGHT, GREY)
    for x, y in ((2, 2), (7, 2), (13, 2), (2, 7), (13, 7), (2, 13), (7, 13), (13, 13)):
        c.rect(x, y, x + 1, y + 1, BLACK)


def image_script(c):
    page(c, lines=[(6, 5, 10, DARKGREEN), (8, 6, 11, PURPLE), (10, 6, 10, PURPLE), (12, 5, 9, DARKGREEN)])


def image_variable(c):
    c.rect(3, 4, 12, 12, (255, 235, 200), ORANGE)
    c.text(6, 6, "x", BROWN)


def image_function(c):
    c.rect(3, 3, 12, 12, (240, 220, 255), PURPLE)
    c.text(5, 5, "f", PURPLE)
    c.text(8, 5, "x", PURPLE)


def image_protocol(col):
    def draw(c):
        plug(c, col)
    return draw


def image_local_db(c):
    cylinder(c, (170, 230, 170), 4, 11, 6, 14)
    c.vline(6, 1, 5, NAVY)
    c.vline(9, 1, 5, NAVY)


def image_http(c):
    globe(c)
    c.rect(9, 9, 14, 14, LIGHT, NAVY)
    c.vline(10, 7, 8, NAVY)
    c.vline(13, 7, 8, NAVY)


def image_style(c):
    c.rect(2, 2, 13, 13, WHITE, GREY)
    c.text(4, 4, "A", CRIMSON)
    c.rect(9, 4, 11, 8, BLUE)
    c.hline(3, 12, 11, ORANGE)
    c.hline(3, 12, 12, LEAF)


def image_menu(c):
    c.rect(1, 2, 14, 13, WHITE, NAVY)
    c.rect(2, 3, 13, 4, LIGHT)
    c.hline(3, 5, 3, BLACK)
    c.hline(8, 10, 3, BLACK)
    c.rect(3, 5, 9, 12, (245, 245, 245), GREY)
    for y in (7, 9, 11):
        c.hline(4, 8, y, BLUE)


def image_mdi(c):
    window(c, BLUE, 1, 1, 10, 9)
    window(c, TEAL, 5, 6, 14, 14)


def image_mdi_form(c):
    window(c, TEAL)


def image_shortcut(c):
    page(c)
    c.rect(3, 8, 9, 14, WHITE, BLUE)
    c.hline(5, 7, 12, BLUE)
    c.vline(7, 10, 12, BLUE)
    c.put(6, 10, BLUE)
    c.put(8, 10, BLUE)


def image_dockbar(c):
    window(c)
    c.rect(2, 5, 5, 12, TEAL)


def image_unused(c):
    c.disc(8, 8, 3, LIGHT, GREY)


def image_user_color(c):
    c.rect(1, 1, 14, 14, WHITE, GREY)
    c.rect(2, 2, 7, 7, (255, 128, 0))
    c.rect(8, 2, 13, 7, (0, 64, 128))
    c.rect(2, 8, 7, 13, CRIMSON)
    c.rect(8, 8, 13, 13, LEAF)


def image_extapi(c):
    c.rect(2, 4, 12, 13, ORANGE, BROWN)
    c.rect(5, 1, 8, 4, ORANGE, BROWN)
    c.rect(12, 7, 14, 10, ORANGE, BROWN)
    c.hline(6, 7, 4, ORANGE)
    c.vline(12, 8, 9, ORANGE)


def image_web_service(c):
    globe(c, (180, 220, 255), TEAL)
    c.disc(12, 12, 3, GOLD, BROWN)


def image_method(c):
    c.rect(1, 3, 14, 12, (255, 225, 245), MAGENTA)
    c.text(4, 5, "(", MAGENTA)
    c.text(9, 5, ")", MAGENTA)


def image_parameter(c):
    c.disc(4, 8, 2, TEAL)
    c.hline(7, 14, 7, GREY)
    c.hline(7, 12, 9, GREY)


def image_attribute(c):
    c.rect(2, 3, 13, 12, WHITE, TEAL)
    c.text(6, 5, "@", TEAL)


def image_input(c):
    c.rect(7, 2, 14, 13, WHITE, NAVY)
    arrow_right(c, LEAF, 1, 7)


def image_output(c):
    c.rect(1, 2, 8, 13, WHITE, NAVY)
    arrow_right(c, CRIMSON, 5, 7)


def image_complex(c):
    c.rect(1, 1, 8, 6, ORANGE, BROWN)
    c.rect(4, 5, 11, 10, GOLD, BROWN)
    c.rect(7, 9, 14, 14, (250, 180, 100), BROWN)


def image_enum(c):
    c.rect(2, 1, 13, 14, WHITE, BROWN)
    for y in (4, 8, 12):
        c.rect(4, y - 1, 5, y, ORANGE)
        c.hline(7, 11, y, GREY)


def image_project(c):
    c.rect(1, 4, 14, 14, (90, 120, 200), NAVY)
    c.rect(5, 1, 10, 4, (90, 120, 200), NAVY)
    c.rect(6, 2, 9, 3, WHITE)
    c.hline(2, 13, 8, NAVY)
    c.rect(7, 7, 8, 9, GOLD)


def image_file(c):
    page(c, lines=[(6, 5, 10, GREY), (8, 5, 10, GREY), (10, 5, 10, GREY), (12, 5, 8, GREY)])
    c.disc(9, 10, 2, SKY, TEAL)


TREE = {
    0: image_group_other,
    1: image_form,
    2: image_form_script,
    3: lambda c: folder(c, mark_table),
    4: lambda c: table(c),
    5: lambda c: folder(c, mark_box),
    6: image_component,
    7: image_script,
    8: lambda c: folder(c, mark_x),
    9: image_variable,
    10: image_function,
    11: lambda c: folder(c, mark_picture),
    12: picture,
    13: lambda c: folder(c, mark_plug),
    14: image_protocol(LIGHT),
    15: image_http,
    16: image_local_db,
    17: lambda c: folder(c, mark_cylinder),
    18: lambda c: cylinder(c, SKY),
    19: lambda c: gear(c, GREY),
    20: lambda c: table(c, 6),
    21: lambda c: folder(c, mark_brush),
    22: image_style,
    23: image_menu,
    24: image_mdi,
    25: lambda c: folder(c, mark_window_green),
    26: image_mdi_form,
    27: lambda c: folder(c, mark_arrow),
    28: image_shortcut,
    29: lambda c: folder(c, mark_frame),
    30: image_dockbar,
    31: lambda c: globe(c),
    32: lambda c: folder(c, mark_gear),
    33: image_unused,
    34: image_user_color,
    35: lambda c: folder(c, mark_puzzle),
    36: image_extapi,
    37: image_web_service,
    38: lambda c: gear(c, (120, 170, 230)),
    39: image_method,
    40: image_parameter,
    41: image_attribute,
    42: image_input,
    43: image_output,
    44: lambda c: folder(c, mark_braces),
    45: image_complex,
    46: image_enum,
    47: lambda c: folder(c, mark_cube((120, 200, 200))),
    48: lambda c: cube(c, (120, 200, 200), (190, 235, 235)),
    49: lambda c: folder(c, mark_cube((190, 140, 220))),
    50: lambda c: cube(c, (190, 140, 220), (225, 200, 240)),
    51: image_project,
    52: image_unused,
    53: lambda c: folder(c, mark_window),
    54: lambda c: folder(c, mark_script),
    55: image_file,
}

TREE_COUNT = 56

# Checked-out images: the item's image with a red check mark.
SCM = [0, 1, 2, 7, 55, 4, 51, 31]


def check_mark(c):
    path = [(1, 11), (2, 12), (3, 13), (4, 14), (5, 13), (6, 12), (7, 11), (8, 10), (9, 9)]
    for x, y in path:
        c.put(x, y - 1, WHITE)
        c.put(x, y, CRIMSON)
        c.put(x, y + 1, CRIMSON)


def make(index, mask, scm=False):
    c = Cell(mask)
    TREE[index](c)
    if scm:
        check_mark(c)
    return c.px


def write_bmp(path, cells):
    width = len(cells) * SIZE
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(SIZE - 1, -1, -1):
        row = bytearray()
        for cell in cells:
            for x in range(SIZE):
                r, g, b = cell[y][x]
                row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, SIZE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def write_png(path, cells, mask, scale=4):
    """The strip enlarged, the mask shown as light grey, with a dark line every cell."""
    width = len(cells) * SIZE * scale
    rows = []
    for y in range(SIZE * scale):
        row = bytearray(b"\0")
        for cell in cells:
            for x in range(SIZE * scale):
                p = cell[y // scale][x // scale]
                if x == 0:
                    p = (60, 60, 60)
                elif p == mask:
                    p = (235, 235, 235)
                row += bytes(p)
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, SIZE * scale, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main(argv):
    folder_out = os.path.dirname(os.path.abspath(__file__))
    png = None
    if "--png" in argv:
        png = argv[argv.index("--png") + 1]
    tree = [make(i, RED) for i in range(TREE_COUNT)]
    scm = [make(i, GREEN, True) for i in SCM]
    write_bmp(os.path.join(folder_out, "tree.bmp"), tree)
    write_bmp(os.path.join(folder_out, "tree_scm.bmp"), scm)
    if png:
        write_png(os.path.join(png, "tree.png"), tree, RED)
        write_png(os.path.join(png, "tree_scm.png"), scm, GREEN)


if __name__ == "__main__":
    main(sys.argv[1:])
