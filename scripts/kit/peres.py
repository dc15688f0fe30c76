#!/usr/bin/python3
"""Reads what a Windows program file says about itself: its machine, its
version record, its icons and its Authenticode signature (the certificate
table). Reads PE32 and PE32+ files straight from their bytes, so it needs no
resource compiler and reads a 100 MB installer as fast as SETUP.EXE.

  peres.py machine FILE              i386, x86_64 or 0x....
  peres.py version FILE [NAME]       the version record: FILEVERSION,
                                     PRODUCTVERSION, every string and the
                                     Translation (language/code page), one
                                     "NAME<TAB>value" line each; with NAME,
                                     that value alone (exit 1 when absent)
  peres.py icons FILE                one line per icon image, program or .ico:
                                     "WIDTHxHEIGHT BITS-bpp SIZE SHA256"
  peres.py unsigned-size FILE        the file's size without its signature
                                     (the whole size when it has none)

Exit codes: 0 done, 1 the asked-for item is absent, 2 the file cannot be
read as a program (or an .ico, for icons).
"""
import hashlib
import struct
import sys

RT_ICON = 3
RT_VERSION = 16
MACHINES = {0x014C: "i386", 0x8664: "x86_64"}


class NotAProgram(Exception):
    pass


class PeFile:
    """The headers, sections and data directories of one program file."""

    def __init__(self, data):
        self.data = data
        if len(data) < 64 or data[:2] != b"MZ":
            raise NotAProgram("not an MZ program file")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if pe + 24 > len(data) or data[pe:pe + 4] != b"PE\0\0":
            raise NotAProgram("no PE header")
        self.machine, nsections = struct.unpack_from("<HH", data, pe + 4)
        opt_size = struct.unpack_from("<H", data, pe + 20)[0]
        opt = pe + 24
        magic = struct.unpack_from("<H", data, opt)[0]
        if magic == 0x10B:
            dirs = opt + 96
        elif magic == 0x20B:
            dirs = opt + 112
        else:
            raise NotAProgram("unknown optional header magic 0x%04x" % magic)
        ndirs = struct.unpack_from("<I", data, dirs - 4)[0]
        self.dirs = [struct.unpack_from("<II", data, dirs + 8 * i) for i in range(min(ndirs, 16))]
        self.sections = []
        table = opt + opt_size
        for i in range(nsections):
            vsize, va, rawsize, rawptr = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            self.sections.append((va, max(vsize, rawsize), rawptr, rawsize))

    def directory(self, index):
        return self.dirs[index] if index < len(self.dirs) else (0, 0)

    def offset(self, rva):
        for va, size, rawptr, rawsize in self.sections:
            if va <= rva < va + size and rva - va < rawsize:
                return rawptr + rva - va
        raise NotAProgram("address 0x%x lies in no section" % rva)

    def resources(self, rtype):
        """Data of every resource of one type, all names and languages."""
        rva, size = self.directory(2)
        if not rva or not size:
            return []
        base = self.offset(rva)
        out = []

        def entries(off):
            named, ids = struct.unpack_from("<HH", self.data, base + off + 12)
            for i in range(named + ids):
                yield struct.unpack_from("<II", self.data, base + off + 16 + 8 * i)

        def leaves(off, depth):
            for _, target in entries(off):
                if target & 0x80000000:
                    if depth < 3:
                        leaves(target & 0x7FFFFFFF, depth + 1)
                else:
                    drva, dsize = struct.unpack_from("<II", self.data, base + target)
                    start = self.offset(drva)
                    out.append(self.data[start:start + dsize])

        for ident, target in entries(0):
            if ident == rtype and target & 0x80000000:
                leaves(target & 0x7FFFFFFF, 2)
        return out


def _node(buf, off):
    """One node of a version record: (key, value bytes, value length, type,
    children, end). The value length counts characters for a text value."""
    length, vlen, vtype = struct.unpack_from("<HHH", buf, off)
    end = off + length
    if length < 6 or end > len(buf):
        raise NotAProgram("damaged version record")
    k = off + 6
    key_end = k
    while key_end + 1 < end and buf[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = buf[k:key_end].decode("utf-16-le")
    pos = (key_end + 2 + 3) & ~3
    nbytes = vlen * 2 if vtype == 1 else vlen
    value = buf[pos:min(pos + nbytes, end)]
    pos = (pos + nbytes + 3) & ~3
    children = []
    while pos + 6 <= end:
        child = _node(buf, pos)
        children.append(child)
        pos = (child[5] + 3) & ~3
    return key, value, vlen, vtype, children, end


def _dotted(ms, ls):
    return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)


def version_record(pe):
    """FILEVERSION, PRODUCTVERSION and the strings of the first string table,
    in their order; None when the file has no version record."""
    blocks = pe.resources(RT_VERSION)
    if not blocks:
        return None
    key, value, _, _, children, _ = _node(blocks[0], 0)
    if key != "VS_VERSION_INFO":
        raise NotAProgram("damaged version record")
    record = {}
    if len(value) >= 52 and struct.unpack_from("<I", value, 0)[0] == 0xFEEF04BD:
        fms, fls, pms, pls = struct.unpack_from("<IIII", value, 8)
        record["FILEVERSION"] = _dotted(fms, fls)
        record["PRODUCTVERSION"] = _dotted(pms, pls)
    for ckey, _, _, _, blocks, _ in children:
        if ckey == "StringFileInfo" and blocks:
            for skey, svalue, _, _, _, _ in blocks[0][4]:
                record.setdefault(skey, svalue.decode("utf-16-le").split("\0", 1)[0])
        elif ckey == "VarFileInfo":
            for vkey, vvalue, _, _, _, _ in blocks:
                if vkey == "Translation":
                    pairs = struct.unpack_from("<%dH" % (len(vvalue) // 2), vvalue)
                    record["Translation"] = " ".join(
                        "0x%04x/%d" % (pairs[i], pairs[i + 1]) for i in range(0, len(pairs) - 1, 2))
    return record


def _image_line(image):
    """The size, depth and digest of one icon image (BMP or PNG form)."""
    if image[:8] == b"\x89PNG\r\n\x1a\n":
        w, h = struct.unpack_from(">II", image, 16)
        bits = image[24]
    else:
        w, h2, _, bits = struct.unpack_from("<iiHH", image, 4)
        h = h2 // 2   # colour bitmap and mask, one above the other
    return "%dx%d %d-bpp %d %s" % (w, h, bits, len(image), hashlib.sha256(image).hexdigest())


def icon_images(data):
    """Lines of _image_line for a program's RT_ICON images or an .ico's."""
    if data[:4] == b"\0\0\1\0":
        count = struct.unpack_from("<H", data, 4)[0]
        images = []
        for i in range(count):
            size, off = struct.unpack_from("<II", data, 6 + 16 * i + 8)
            images.append(data[off:off + size])
    else:
        images = PeFile(data).resources(RT_ICON)
    return sorted(_image_line(i) for i in images)


def unsigned_size(pe):
    """Bytes before the certificate table; Authenticode appends it last."""
    off, size = pe.directory(4)
    if off and size and off + size <= len(pe.data):
        return off
    return len(pe.data)


def main(argv):
    if len(argv) < 3 or argv[1] not in ("machine", "version", "icons", "unsigned-size"):
        sys.stderr.write(__doc__)
        return 2
    what, path = argv[1], argv[2]
    try:
        with open(path, "rb") as f:
            data = f.read()
        if what == "icons":
            lines = icon_images(data)
            print("\n".join(lines))
            return 0 if lines else 1
        pe = PeFile(data)
        if what == "machine":
            print(MACHINES.get(pe.machine, "0x%04x" % pe.machine))
        elif what == "unsigned-size":
            print(unsigned_size(pe))
        else:
            record = version_record(pe)
            if record is None:
                return 1
            if len(argv) > 3:
                if argv[3] not in record:
                    return 1
                print(record[argv[3]])
            else:
                for k, v in record.items():
                    print("%s\t%s" % (k, v))
        return 0
    except (OSError, NotAProgram, struct.error, UnicodeDecodeError) as e:
        sys.stderr.write("%s: %s\n" % (path, e))
        return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
