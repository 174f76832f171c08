# Writes the test bitmaps: a splash-sized picture and one larger than the screen.
import struct, sys

def bmp(path, w, h, pixel):
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for x in range(w):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += b"\0" * (row - w * 3)
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)

out = sys.argv[1]
bmp(out + "/splash_small.bmp", 360, 200,
    lambda x, y: (20 + x * 60 // 360, 40 + y * 80 // 200, 120 + x * 100 // 360))
bmp(out + "/splash_huge.bmp", 1400, 1100, lambda x, y: (30, 60, 90))
