#!/usr/bin/env python3
# Draws the tree list's cursors and bitmaps and writes them next to this
# script (the .cur and .bmp files that TreeList.rc compiles into the library).
# Run it again after changing a picture: python3 make_resources.py
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

MAGENTA = (255, 0, 255)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


# ---- bitmaps ----------------------------------------------------------------

class Picture:
    def __init__(self, w, h, fill):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):  # inclusive corners
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0))
        for i in range(n + 1):
            self.set(x0 + round((x1 - x0) * i / n) if n else x0, y0 + round((y1 - y0) * i / n) if n else y0, c)

    def save(self, name):
        row = (self.w * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            line = bytearray()
            for r, g, b in self.px[y]:
                line += bytes((b, g, r))
            data += line + b"\0" * (row - self.w * 3)
        head = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(head + info + data)


def tile(a, b):
    p = Picture(32, 32, a)
    for y in range(32):
        for x in range(32):
            if ((x // 16) + (y // 16)) % 2:
                p.set(x, y, b)
    return p


def check_images():
    # unchecked, checked, mixed: 16 pixels each on magenta.
    p = Picture(48, 16, MAGENTA)
    for i in range(3):
        x = i * 16
        p.rect(x + 2, 2, x + 13, 13, WHITE if i < 2 else (224, 224, 224))
        p.frame(x + 2, 2, x + 13, 13, (64, 64, 64))
        if i >= 1:
            ink = (0, 0, 0) if i == 1 else (128, 128, 128)
            for dx, dy in ((0, 0), (0, 1), (0, 2)):
                p.line(x + 4 + dx, 7 + dy, x + 6 + dx, 9 + dy, ink)
                p.line(x + 6 + dx, 9 + dy, x + 11 + dx, 4 + dy, ink)
    return p


def lock_images():
    # unlocked, locked, mixed: 8 pixels wide each on magenta.
    p = Picture(24, 16, MAGENTA)
    bodies = [(0, 150, 0), (190, 30, 30), (170, 150, 30)]
    for i in range(3):
        x = i * 8
        p.rect(x, 8, x + 7, 14, bodies[i])
        p.frame(x, 8, x + 7, 14, (60, 60, 60))
        p.set(x + 3, 11, BLACK)
        p.set(x + 4, 11, BLACK)
        top = 3 if i == 0 else 4
        p.line(x + 2, 7, x + 2, top, (60, 60, 60))
        p.line(x + 2, top, x + 5, top, (60, 60, 60))
        p.line(x + 5, top, x + 5, 5 if i == 0 else 7, (60, 60, 60))
    return p


def folder(p, x, open_, selected):
    body = (250, 200, 80) if not selected else (120, 170, 250)
    edge = (150, 100, 20) if not selected else (30, 70, 160)
    p.rect(x + 1, 3, x + 6, 4, body)
    p.frame(x + 1, 3, x + 6, 5, edge)
    if not open_:
        p.rect(x + 1, 5, x + 14, 13, body)
        p.frame(x + 1, 5, x + 14, 13, edge)
    else:
        p.rect(x + 1, 5, x + 12, 13, body)
        p.frame(x + 1, 5, x + 12, 13, edge)
        for y in range(8, 14):
            p.line(x + 3 + (13 - y) // 2, y, x + 14 - (13 - y) // 2 + 1, y, (255, 230, 150) if not selected else (180, 210, 255))
        p.line(x + 3, 13, x + 14, 13, edge)
        p.line(x + 5, 8, x + 15, 8, edge)
        p.line(x + 15, 8, x + 14, 13, edge)


def item_images():
    # normal, expanded, selected, expanded and selected; white is transparent.
    p = Picture(64, 16, WHITE)
    folder(p, 0, False, False)
    folder(p, 16, True, False)
    folder(p, 32, False, True)
    folder(p, 48, True, True)
    return p


def sort_images():
    # 8x8 each: not sorted, primary up, primary down, secondary up, secondary down.
    p = Picture(40, 8, MAGENTA)
    p.rect(3, 3, 4, 4, (150, 150, 150))
    for i, (up, ink, size) in enumerate(((True, BLACK, 4), (False, BLACK, 4), (True, (110, 110, 110), 3),
                                         (False, (110, 110, 110), 3))):
        x = (i + 1) * 8
        for k in range(size):
            y = (2 + k) if up else (5 - k)
            p.line(x + 3 - k, y, x + 4 + k, y, ink)
    return p


def column_images():
    # 16x16 each on magenta: page, folder, key, star, flag, tick.
    p = Picture(96, 16, MAGENTA)
    # 0: a page with a blue block of text lines.
    p.rect(2, 1, 12, 14, WHITE)
    p.frame(2, 1, 12, 14, (80, 80, 80))
    p.rect(4, 4, 10, 11, (0, 96, 192))
    # 1: a closed folder.
    folder(p, 16, False, False)
    # 2: a key.
    x = 32
    p.rect(x + 2, 5, x + 6, 9, (210, 170, 20))
    p.frame(x + 2, 5, x + 6, 9, (120, 90, 0))
    p.rect(x + 7, 7, x + 14, 7, (120, 90, 0))
    p.rect(x + 11, 8, x + 11, 10, (120, 90, 0))
    p.rect(x + 13, 8, x + 13, 9, (120, 90, 0))
    # 3: a star.
    x = 48
    for y in range(1, 15):
        half = [0, 1, 1, 2, 2, 7, 6, 5, 4, 4, 5, 6, 6, 7][y - 1]
        p.line(x + 7 - half, y, x + 8 + half, y, (230, 180, 0))
    # 4: a flag on a pole.
    x = 64
    p.rect(x + 3, 1, x + 3, 14, (70, 70, 70))
    p.rect(x + 4, 2, x + 13, 8, (200, 30, 30))
    # 5: a green tick.
    x = 80
    for d in range(3):
        p.line(x + 2, 8 + d, x + 6, 12 + d - 1, (0, 150, 40))
        p.line(x + 6, 12 + d - 1, x + 13, 3 + d, (0, 150, 40))
    return p


# ---- cursors ----------------------------------------------------------------
# A cursor is drawn on a 32x32 grid: 'X' black, '.' white, ' ' transparent.

class Cursor:
    def __init__(self):
        self.g = [[" "] * 32 for _ in range(32)]

    def put(self, x, y, c):
        if 0 <= x < 32 and 0 <= y < 32:
            self.g[y][x] = c

    def art(self, x0, y0, lines):
        for dy, line in enumerate(lines):
            for dx, ch in enumerate(line):
                if ch != " ":
                    self.put(x0 + dx, y0 + dy, ch)

    def save(self, name, hot):
        xor = bytearray()
        andm = bytearray()
        for y in range(31, -1, -1):  # bottom-up rows
            xb = ab = 0
            xr = bytearray()
            ar = bytearray()
            for x in range(32):
                ch = self.g[y][x]
                xbit = 1 if ch == "." else 0
                abit = 1 if ch == " " else 0
                xb = (xb << 1) | xbit
                ab = (ab << 1) | abit
                if x % 8 == 7:
                    xr.append(xb)
                    ar.append(ab)
                    xb = ab = 0
            xor += xr
            andm += ar
        info = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, len(xor) + len(andm), 0, 0, 2, 0)
        palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
        image = info + palette + xor + andm
        head = struct.pack("<HHH", 0, 2, 1)
        entry = struct.pack("<BBBBHHII", 32, 32, 0, 0, hot[0], hot[1], len(image), 6 + 16)
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(head + entry + image)


ARROW = [
    "X",
    "XX",
    "X.X",
    "X..X",
    "X...X",
    "X....X",
    "X.....X",
    "X......X",
    "X.......X",
    "X........X",
    "X.....XXXXX",
    "X..X..X",
    "X.X X..X",
    "XX  X..X",
    "X    X..X",
    "     X..X",
    "      XX",
]


def arrow_with(badge):
    c = Cursor()
    c.art(0, 0, ARROW)
    c.art(12, 13, badge)
    return c


BUTTON_BADGE = [
    "XXXXXXXXX",
    "X.......X",
    "X...X...X",
    "X...X...X",
    "X.XXXXX.X",
    "X...X...X",
    "X...X...X",
    "X.......X",
    "XXXXXXXXX",
]

CHECK_BADGE = [
    "XXXXXXXXXX",
    "X........X",
    "X.......XX",
    "X......XXX",
    "XX....XX.X",
    "XXX..XX..X",
    "X.XXXX...X",
    "X..XX....X",
    "X........X",
    "XXXXXXXXXX",
]

LOCK_BADGE = [
    "  XXXX  ",
    " X....X ",
    " X.XX.X ",
    " X.XX.X ",
    "XXXXXXXX",
    "X......X",
    "X..XX..X",
    "X..XX..X",
    "X......X",
    "XXXXXXXX",
]

DROP_BADGE = [
    "XXXXXXXX   ",
    "X......X   ",
    "X......X   ",
    "X....XXXXX ",
    "X....X.X.X ",
    "X..XXX.X.XXX",
    "X..X.......X",
    "XXXXXX.X.XXX",
    "     X.X.X ",
    "     XXXXX ",
]


def refused():
    c = Cursor()
    r_out, r_in = 11.5, 8.0
    for y in range(32):
        for x in range(32):
            d = ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5
            if r_in <= d <= r_out:
                c.put(x, y, "X" if (d < r_in + 1 or d > r_out - 1) else ".")
    for k in range(-9, 10):
        for w in range(-2, 3):
            x, y = 15 + k + (w if w > 0 else 0), 15 - k + (-w if w < 0 else 0)
            if ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5 < r_in:
                c.put(x, y, "X" if abs(w) == 2 else ".")
    return c


def resize(zero_width):
    c = Cursor()
    mid = 15
    if zero_width:
        for x in (mid - 2, mid + 2):
            for y in range(6, 26):
                c.put(x, y, "X")
        for y in range(6, 26):
            c.put(mid - 1, y, ".")
            c.put(mid + 1, y, ".")
            c.put(mid, y, ".")
    else:
        for y in range(6, 26):
            c.put(mid - 1, y, "X")
            c.put(mid, y, ".")
            c.put(mid + 1, y, "X")
    gap = 3 if zero_width else 2
    for side in (-1, 1):
        tip = mid + side * (gap + 9)
        base = mid + side * (gap + 1)
        for x in range(min(tip, base), max(tip, base) + 1):
            c.put(x, 15, ".")
            c.put(x, 14, "X")
            c.put(x, 16, "X")
        for k in range(1, 5):
            x = tip - side * k
            for y in range(15 - k, 16 + k):
                c.put(x, y, "." if abs(y - 15) < k else "X")
        c.put(tip, 15, "X")
        c.put(base, 15, "X")
    return c


def main():
    tile((250, 250, 244), (244, 244, 236)).save("background.bmp")
    tile((208, 208, 208), (200, 200, 200)).save("background_disabled.bmp")
    check_images().save("check.bmp")
    lock_images().save("lock.bmp")
    item_images().save("items.bmp")
    sort_images().save("sort.bmp")
    column_images().save("column.bmp")
    arrow_with(BUTTON_BADGE).save("button.cur", (0, 0))
    arrow_with(CHECK_BADGE).save("check.cur", (0, 0))
    arrow_with(LOCK_BADGE).save("lock.cur", (0, 0))
    arrow_with(DROP_BADGE).save("drop.cur", (0, 0))
    refused().save("nodrop.cur", (15, 15))
    resize(False).save("resize.cur", (15, 15))
    resize(True).save("resize_zero.cur", (15, 15))


if __name__ == "__main__":
    main()
