#!/usr/bin/env python3
"""Marks a linked program to be run from the swap file when it is started
from removable media or a network share, as the linker's /SWAPRUN:CD and
/SWAPRUN:NET would: IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP (0x0400) and
IMAGE_FILE_NET_RUN_FROM_SWAP (0x0800) in the file header's Characteristics.
The launcher watches an installer for up to 15 minutes from the disc; a
page of it that Windows drops and reads again from an ejected disc or a
pulled stick would end it with an in-page error. GNU ld has no option for
these bits.

The header checksum is computed afresh, as the linker computed it, so that
the file stays what the same source always gives, byte for byte.

    swaprun.py FILE

Exit codes: 0 done (or the bits were set already), 1 FILE is no PE program
file, 2 bad arguments or FILE cannot be read or written.
"""
import struct
import sys

RUN_FROM_SWAP = 0x0400 | 0x0800


def pe_checksum(data, checksum_offset):
    """The PE header checksum: the file's 16-bit words added with their
    carries folded back in, the checksum field taken as 0, plus the file's
    length."""
    length = len(data)
    data = bytearray(data)
    data[checksum_offset:checksum_offset + 4] = b"\0\0\0\0"
    if length % 2:
        data.append(0)
    total = sum(struct.unpack("<%dH" % (len(data) // 2), bytes(data)))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return (total + length) & 0xFFFFFFFF


def main(argv):
    if len(argv) != 2 or argv[1].startswith("-"):
        print("usage: swaprun.py FILE", file=sys.stderr)
        return 2
    path = argv[1]
    try:
        with open(path, "rb") as f:
            data = bytearray(f.read())
    except OSError as e:
        print("swaprun.py: %s: %s" % (path, e.strerror), file=sys.stderr)
        return 2
    if len(data) < 0x40 or data[:2] != b"MZ":
        print("swaprun.py: %s: not an MZ program file" % path, file=sys.stderr)
        return 1
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    # Signature, file header (20 bytes), and the optional header up to and
    # including its checksum (offset 64 in PE32 and PE32+ alike).
    if pe + 24 + 68 > len(data) or data[pe:pe + 4] != b"PE\0\0":
        print("swaprun.py: %s: no PE header" % path, file=sys.stderr)
        return 1
    characteristics_at = pe + 22
    checksum_at = pe + 24 + 64
    characteristics = struct.unpack_from("<H", data, characteristics_at)[0]
    struct.pack_into("<H", data, characteristics_at, characteristics | RUN_FROM_SWAP)
    struct.pack_into("<I", data, checksum_at, pe_checksum(bytes(data), checksum_at))
    try:
        with open(path, "r+b") as f:
            f.write(data)
    except OSError as e:
        print("swaprun.py: %s: %s" % (path, e.strerror), file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
