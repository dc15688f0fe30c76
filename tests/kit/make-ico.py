#!/usr/bin/python3
"""Writes a 32 x 32 icon in the 16 colours of the standard VGA palette (4 bits
per pixel, with its transparency mask), the kind Windows 95 reads: a red disc
around a yellow square on a transparent ground. A publisher's stand-in icon
for the branding test.

  make-ico.py OUT.ico
"""
import struct
import sys

VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
RED, YELLOW = 9, 11
SIZE = 32


def pixel(x, y):
    """Palette index, or None where the icon is transparent."""
    dx, dy = x - 15.5, y - 15.5
    if dx * dx + dy * dy > 15 * 15:
        return None
    if abs(dx) < 6 and abs(dy) < 6:
        return YELLOW
    return RED


def main(out):
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(SIZE)):   # a bitmap's rows run bottom up
        row = [pixel(x, y) for x in range(SIZE)]
        for x in range(0, SIZE, 2):
            xor.append(((row[x] or 0) << 4) | (row[x + 1] or 0))
        bits = 0
        for x in range(SIZE):
            bits = (bits << 1) | (1 if row[x] is None else 0)
        mask += struct.pack(">I", bits)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in VGA)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + bytes(xor) + bytes(mask)
    with open(out, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, 1))
        f.write(struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 22))
        f.write(image)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
