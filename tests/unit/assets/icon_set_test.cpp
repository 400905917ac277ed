/*
 * Checks the program's icon images on disk and in the binary. Each PNG is walked chunk by chunk,
 * with its CRCs and header checked. The .ico directory is compared byte for byte against the
 * standalone PNGs it must contain. The .icns container is walked entry by entry, and each embedded
 * PNG gets the same check. Finally, icon_png is compared against the files for every size in
 * kIconSizes. The big- and little-endian readers and crc32 are shared by all these checks, and
 * read_icon_file resolves names against MIREL_ICON_DIR.
 */
#include "assets/icon_images.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mirel::assets {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the whole file in binary mode; a file that cannot be opened is recorded as a non-fatal
// failure that names it.
Bytes read_icon_file(const std::string& name) {
  std::ifstream in(std::string(MIREL_ICON_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads four bytes at `at` as a big-endian value, the order PNG and icns use for lengths; .at()
// turns a read past the end into an exception instead of undefined behaviour. Example: bytes 00 00
// 00 0D give 13.
std::uint32_t be32(const Bytes& b, std::size_t at) {
  return std::uint32_t{b.at(at)} << 24 | std::uint32_t{b.at(at + 1)} << 16 | std::uint32_t{b.at(at + 2)} << 8 |
         b.at(at + 3);
}
// Little-endian readers for the .ico directory: le16 of bytes 20 00 is 32, and le32 joins two le16
// halves, low half first, so 00 01 00 00 gives 256.
std::uint32_t le16(const Bytes& b, std::size_t at) { return b.at(at) | std::uint32_t{b.at(at + 1)} << 8; }
std::uint32_t le32(const Bytes& b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

// CRC-32 with the reflected polynomial 0xEDB88320 and inversion before and after, as PNG chunks
// use it, computed one bit at a time without a lookup table.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in only for odd values, without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// Checks a PNG file of `size` x `size`: signature, exactly the chunks IHDR,
// IDAT, IEND with valid CRCs, 8-bit RGBA, standard compression and filtering,
// no interlacing.
void expect_icon_png(const Bytes& png, std::uint32_t size, const std::string& what) {
  SCOPED_TRACE(what);
  const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // ASSERT stops here, so no chunk read ever starts inside a file shorter than the signature.
  ASSERT_GE(png.size(), 8u);
  ASSERT_EQ(Bytes(png.begin(), png.begin() + 8), signature);
  std::vector<std::string> chunks;
  std::size_t at = 8;
  // A chunk is 4 length bytes, 4 type bytes, `length` data bytes and a 4-byte CRC, hence the 12
  // fixed bytes; the loop stops when fewer than 12 remain.
  while (at + 12 <= png.size()) {
    std::uint32_t length = be32(png, at);
    // Keeps the data and CRC reads inside the file before any of them happen.
    ASSERT_LE(at + 12 + length, png.size());
    chunks.emplace_back(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8);
    // The CRC covers the type and data but not the length field, so it starts at at + 4 and spans
    // length + 4 bytes.
    EXPECT_EQ(be32(png, at + 8 + length), crc32(&png[at + 4], length + 4)) << chunks.back();
    if (chunks.back() == "IHDR") {
      // IHDR data is 13 bytes: width and height of four bytes each, then five one-byte fields,
      // read at at + 8 through at + 20.
      ASSERT_EQ(length, 13u);
      EXPECT_EQ(be32(png, at + 8), size);   // width
      EXPECT_EQ(be32(png, at + 12), size);  // height
      EXPECT_EQ(png[at + 16], 8);           // bit depth
      EXPECT_EQ(png[at + 17], 6);           // colour type: RGBA
      EXPECT_EQ(png[at + 18], 0);           // compression
      EXPECT_EQ(png[at + 19], 0);           // filter method
      EXPECT_EQ(png[at + 20], 0);           // no interlacing
    }
    // Example: a 13-byte IHDR at offset 8 moves `at` to 8 + 12 + 13 = 33.
    at += 12 + length;
  }
  // `at` lands exactly on the end only if the last chunk ended there, so trailing bytes or a
  // partial chunk fail here.
  EXPECT_EQ(at, png.size());
  // Any ancillary chunk, or IDAT split in two, changes this list and fails.
  EXPECT_EQ(chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
}

// Each row is checked on its own, so row order does not matter; the @2x file must be 256 pixels
// square.
TEST(IconSet, EveryImageIsAPlainRgbaPng) {
  struct Row {
    const char* file;
    std::uint32_t size;
  } rows[] = {
      {"32x32.png", 32},   {"16x16.png", 16},   {"24x24.png", 24},       {"48x48.png", 48},
      {"64x64.png", 64},   {"256x256.png", 256}, {"128x128.png", 128},   {"128x128@2x.png", 256},
  };
  // The file name doubles as the trace label, so a failure names the image.
  for (const auto& r : rows) expect_icon_png(read_icon_file(r.file), r.size, r.file);
}

TEST(IconSet, TheIconFileListsTheSixImagesInOrder) {
  const Bytes ico = read_icon_file("icon.ico");
  // The six header bytes are reserved, type (1 for icons) and image count.
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(le16(ico, 0), 0u);  // reserved
  EXPECT_EQ(le16(ico, 2), 1u);  // icon
  // ASSERT, because the loop below reads exactly six directory entries.
  ASSERT_EQ(le16(ico, 4), 6u);

  const std::array<std::uint32_t, 6> order = {32, 16, 24, 48, 64, 256};
  // Image data starts right after the 6-byte header and six 16-byte entries, so at 6 + 96 = 102.
  std::size_t next_offset = 6 + 16 * order.size();
  for (std::size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i + 1));
    const std::size_t e = 6 + 16 * i;
    const std::uint32_t size = order[i];
    const Bytes png = read_icon_file(std::to_string(size) + "x" + std::to_string(size) + ".png");
    // Width and height are single bytes, so 256 is stored as 0.
    EXPECT_EQ(ico.at(e), size == 256 ? 0 : size);      // width
    EXPECT_EQ(ico.at(e + 1), size == 256 ? 0 : size);  // height
    EXPECT_EQ(ico.at(e + 2), 0);                       // colour count
    EXPECT_EQ(ico.at(e + 3), 0);                       // reserved
    EXPECT_EQ(le16(ico, e + 4), 1u);                   // planes
    EXPECT_EQ(le16(ico, e + 6), 32u);                  // bits per pixel
    EXPECT_EQ(le32(ico, e + 8), png.size());           // bytes in the image
    EXPECT_EQ(le32(ico, e + 12), next_offset);         // images follow each other
    // Guards the byte comparison below against reading past the end.
    ASSERT_LE(next_offset + png.size(), ico.size());
    // Each entry's data must be the standalone PNG of that size, unchanged.
    EXPECT_EQ(Bytes(ico.begin() + static_cast<long>(next_offset),
                    ico.begin() + static_cast<long>(next_offset + png.size())),
              png);
    next_offset += png.size();
  }
  // No bytes may follow the last image.
  EXPECT_EQ(next_offset, ico.size());
}

TEST(IconSet, TheMacIconFileHoldsPngEntries) {
  const Bytes icns = read_icon_file("icon.icns");
  ASSERT_GE(icns.size(), 8u);
  // Four magic bytes, then a big-endian total length that must equal the file size.
  EXPECT_EQ(std::string(icns.begin(), icns.begin() + 4), "icns");
  EXPECT_EQ(be32(icns, 4), icns.size());
  // Entry type codes with their pixel sizes, in the order the entries must appear.
  struct Row {
    const char* type;
    std::uint32_t size;
  } rows[] = {{"icp4", 16}, {"icp5", 32}, {"icp6", 64}, {"ic07", 128}, {"ic08", 256}};
  std::size_t at = 8;
  for (const auto& r : rows) {
    ASSERT_LE(at + 8, icns.size());
    EXPECT_EQ(std::string(icns.begin() + static_cast<long>(at), icns.begin() + static_cast<long>(at) + 4), r.type);
    // An entry's length counts its own 8-byte header, so its PNG spans at + 8 up to at + length
    // and the next entry starts at at + length.
    std::uint32_t length = be32(icns, at + 4);
    ASSERT_LE(at + length, icns.size());
    expect_icon_png(Bytes(icns.begin() + static_cast<long>(at) + 8, icns.begin() + static_cast<long>(at + length)),
                    r.size, r.type);
    at += length;
  }
  EXPECT_EQ(at, icns.size());
}

// Sizes outside kIconSizes give an empty result; 128 has a file on disk, yet icon_png(128) must
// still be empty.
TEST(IconSet, TheExecutableCarriesTheSameImages) {
  for (unsigned size : kIconSizes) {
    auto embedded = icon_png(size);
    EXPECT_EQ(Bytes(embedded.begin(), embedded.end()),
              read_icon_file(std::to_string(size) + "x" + std::to_string(size) + ".png"))
        << size;
  }
  for (unsigned size : {0u, 1u, 33u, 128u, 512u}) EXPECT_TRUE(icon_png(size).empty()) << size;
}

}  // namespace
}  // namespace mirel::assets
