"""TEMPORARY: stand-in icon images until the icon set of the embedded-content
module is in the tree. Writes <dir>/icon-<size>.png for each size: RGBA,
8 bits per channel, only IHDR, IDAT and IEND, a rounded square with a
vertical gradient and fully transparent corners."""

import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(size):
    radius = size * 0.21875
    rows = []
    for y in range(size):
        row = bytearray([0])
        t = y / max(size - 1, 1)
        colour = (round(0x80 + (0x58 - 0x80) * t), round(0x8B + (0x65 - 0x8B) * t), round(0xF7 + (0xF2 - 0xF7) * t))
        for x in range(size):
            cx = min(max(x + 0.5, radius), size - radius)
            cy = min(max(y + 0.5, radius), size - radius)
            inside = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius ** 2
            centre = abs(x - size / 2) < size / 6 and abs(y - size / 2) < size / 5
            if not inside:
                row += bytes(4)
            elif centre:
                row += bytes((255, 255, 255, 255))
            else:
                row += bytes(colour) + bytes((255,))
        rows.append(bytes(row))
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


if __name__ == "__main__":
    out = sys.argv[1]
    for size in (32, 16, 24, 48, 64, 256):
        with open(f"{out}/icon-{size}.png", "wb") as f:
            f.write(png(size))
