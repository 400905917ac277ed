"""A small reader of the resource section of a 64-bit Windows executable:
enough to list every resource with its type, ID, language and bytes."""

import struct


class PeError(Exception):
    pass


class PeImage:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise PeError("no DOS header")
        (pe,) = struct.unpack_from("<I", data, 0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise PeError("no PE signature")
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        opt = pe + 24
        (self.magic,) = struct.unpack_from("<H", data, opt)
        if self.magic != 0x20B:
            raise PeError("not a PE32+ image")
        (self.subsystem,) = struct.unpack_from("<H", data, opt + 68)
        (directories,) = struct.unpack_from("<I", data, opt + 108)
        if directories < 3:
            raise PeError("no resource directory entry")
        self.resource_rva, self.resource_size = struct.unpack_from("<II", data, opt + 112 + 2 * 8)
        self.sections = []
        table = opt + optional_size
        for i in range(sections):
            name, vsize, rva, raw_size, raw_ptr = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode(), rva, max(vsize, raw_size), raw_ptr, raw_size))

    def offset(self, rva):
        for _, start, size, raw_ptr, raw_size in self.sections:
            if start <= rva < start + size:
                if rva - start >= raw_size:
                    raise PeError(f"RVA {rva:#x} lies beyond the section's file data")
                return raw_ptr + rva - start
        raise PeError(f"RVA {rva:#x} is in no section")

    def resources(self):
        """[(type, id, language, bytes)] in directory order. Names are kept as
        strings, IDs as numbers."""
        if not self.resource_rva:
            return []
        base = self.offset(self.resource_rva)
        out = []

        def entries(offset):
            _, _, _, _, named, ids = struct.unpack_from("<IIHHHH", self.data, base + offset)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", self.data, base + offset + 16 + 8 * i)
                if name & 0x80000000:
                    at = base + (name & 0x7FFFFFFF)
                    (length,) = struct.unpack_from("<H", self.data, at)
                    key = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                else:
                    key = name
                yield key, target

        for rtype, t in entries(0):
            if not t & 0x80000000:
                raise PeError("type entry without a directory")
            for rid, n in entries(t & 0x7FFFFFFF):
                if not n & 0x80000000:
                    raise PeError("ID entry without a directory")
                for lang, leaf in entries(n & 0x7FFFFFFF):
                    if leaf & 0x80000000:
                        raise PeError("language entry is a directory")
                    rva, size, _, _ = struct.unpack_from("<IIII", self.data, base + leaf)
                    start = self.offset(rva)
                    out.append((rtype, rid, lang, self.data[start:start + size]))
        return out


def version_node(data, offset=0):
    """One node of a version block: (key, value bytes, children, length)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    end = data.index(b"\0\0", offset + 6)
    while (end - offset - 6) % 2:
        end = data.index(b"\0\0", end + 1)
    key = data[offset + 6:end].decode("utf-16-le")
    pos = (end + 2 + 3) & ~3
    value_bytes = value_length * 2 if kind == 1 else value_length
    value = data[pos:pos + value_bytes]
    pos = (pos + value_bytes + 3) & ~3
    children = []
    while pos < offset + length:
        child = version_node(data, pos)
        children.append(child)
        pos = (pos + child[3] + 3) & ~3
    return key, value, children, length
