#!/usr/bin/python3
"""Tells which names Windows sees on an ISO 9660 image: prints "Joliet names"
when the image has a Joliet tree (a supplementary volume descriptor with a
UCS-2 escape sequence), else "ISO 9660 names only". Windows never reads Rock
Ridge.

  isotree.py IMAGE

Exit codes: 0 an ISO 9660 image, 2 not one (or unreadable).
"""
import sys

SECTOR = 2048
JOLIET_ESCAPES = (b"%/@", b"%/C", b"%/E")


def tree(path):
    with open(path, "rb") as f:
        sector = 16
        seen = False
        while True:
            f.seek(sector * SECTOR)
            vd = f.read(SECTOR)
            if len(vd) < SECTOR or vd[1:6] != b"CD001":
                return None if not seen else "ISO 9660 names only"
            seen = True
            if vd[0] == 255:
                return "ISO 9660 names only"
            if vd[0] == 2 and vd[88:91] in JOLIET_ESCAPES:
                return "Joliet names"
            sector += 1


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    try:
        kind = tree(sys.argv[1])
    except OSError:
        kind = None
    if kind is None:
        sys.exit(2)
    print(kind)
