"""The resources of the built executable, read back out of its file."""

import os
import struct
import unittest
import xml.etree.ElementTree as ET
import zlib

from pe_resources import PeImage, version_node

EXE = os.environ["MIREL_EXE"]
ICON_PNGS = os.environ["MIREL_ICON_PNGS"].split(";")

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
SIDES = [32, 16, 24, 48, 64, 256]

MANIFEST = ('<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">\r\n'
            '\t<dependency>\r\n'
            '\t\t<dependentAssembly>\r\n'
            '\t\t\t<assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0" '
            'processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*" />\r\n'
            '\t\t</dependentAssembly>\r\n'
            '\t</dependency>\r\n'
            '</assembly>')


def png_chunks(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
    pos, chunks = 8, []
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack_from(">I", data, pos + 8 + length)
        chunks.append((kind.decode("ascii"), body, crc == zlib.crc32(kind + body)))
        pos += 12 + length
    return chunks


class Resources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(EXE, "rb") as f:
            cls.image = PeImage(f.read())
        cls.table = {(t, i): (lang, data) for t, i, lang, data in cls.image.resources()}

    def test_a_64_bit_gui_program(self):
        self.assertEqual(self.image.machine, 0x8664)
        self.assertEqual(self.image.subsystem, 2, "the Windows GUI subsystem")

    def test_exactly_the_listed_resources_all_in_english_us(self):
        expected = [(RT_ICON, i) for i in range(1, 7)] + [(RT_GROUP_ICON, 32512), (RT_VERSION, 1), (RT_MANIFEST, 1)]
        self.assertEqual(sorted(self.table), sorted(expected))
        self.assertEqual(len(self.image.resources()), len(expected), "one language per resource")
        for key, (lang, _) in self.table.items():
            self.assertEqual(lang, 1033, key)

    def test_icons_are_the_png_images_of_the_set(self):
        for icon_id, (side, path) in enumerate(zip(SIDES, ICON_PNGS), start=1):
            with self.subTest(icon=icon_id, side=side):
                data = self.table[(RT_ICON, icon_id)][1]
                with open(path, "rb") as f:
                    self.assertEqual(data, f.read(), "the resource is the image file byte for byte")
                chunks = png_chunks(data)
                self.assertEqual([k for k, _, _ in chunks if k != "IDAT"], ["IHDR", "IEND"])
                self.assertEqual(chunks[0][0], "IHDR")
                self.assertEqual(chunks[-1][0], "IEND")
                self.assertTrue(all(k == "IDAT" for k, _, _ in chunks[1:-1]) and len(chunks) > 2)
                self.assertTrue(all(ok for _, _, ok in chunks), "every chunk's CRC holds")
                self.assertEqual(struct.unpack(">IIBBBBB", chunks[0][1]), (side, side, 8, 6, 0, 0, 0))

    def test_icon_group_32512(self):
        group = self.table[(RT_GROUP_ICON, 32512)][1]
        self.assertEqual(len(group), 90)
        self.assertEqual(struct.unpack_from("<HHH", group, 0), (0, 1, 6))
        for n, side in enumerate(SIDES):
            with self.subTest(entry=n + 1):
                size = len(self.table[(RT_ICON, n + 1)][1])
                self.assertEqual(struct.unpack_from("<BBBBHHIH", group, 6 + 14 * n),
                                 (side % 256, side % 256, 0, 0, 1, 32, size, n + 1))

    def test_version_block(self):
        block = self.table[(RT_VERSION, 1)][1]
        key, fixed, children, length = version_node(block)
        self.assertEqual(key, "VS_VERSION_INFO")
        self.assertEqual(length, len(block))
        self.assertEqual(struct.unpack("<13I", fixed), (
            0xFEEF04BD, 0x00010000,
            0x00000001, 0, 0x00000001, 0,  # file and product version 0.1.0.0
            0x3F, 0, 0x00040004, 1, 0, 0, 0))
        self.assertEqual([c[0] for c in children], ["StringFileInfo", "VarFileInfo"])
        tables = children[0][2]
        self.assertEqual([t[0] for t in tables], ["000004b0"])
        strings = [(s[0], s[1].decode("utf-16-le")) for s in tables[0][2]]
        self.assertEqual(strings, [
            ("CompanyName", "velqoran\0"),
            ("FileDescription", "Mirel Auth\0"),
            ("FileVersion", "0.1.0\0"),
            ("ProductName", "Mirel Auth\0"),
            ("ProductVersion", "0.1.0\0"),
        ])
        translations = children[1][2]
        self.assertEqual([(t[0], t[1]) for t in translations], [("Translation", b"\x00\x00\xb0\x04")])

    def test_manifest(self):
        manifest = self.table[(RT_MANIFEST, 1)][1]
        self.assertEqual(manifest, MANIFEST.encode("ascii"))
        self.assertEqual(len(manifest), 334)
        ns = "{urn:schemas-microsoft-com:asm.v1}"
        root = ET.fromstring(manifest)
        self.assertEqual((root.tag, root.attrib), (ns + "assembly", {"manifestVersion": "1.0"}))
        self.assertEqual([e.tag for e in root.iter()],
                         [ns + n for n in ("assembly", "dependency", "dependentAssembly", "assemblyIdentity")])
        self.assertEqual(root.find(f"{ns}dependency/{ns}dependentAssembly/{ns}assemblyIdentity").attrib, {
            "type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
            "processorArchitecture": "*", "publicKeyToken": "6595b64144ccf1df", "language": "*"})


if __name__ == "__main__":
    unittest.main()
