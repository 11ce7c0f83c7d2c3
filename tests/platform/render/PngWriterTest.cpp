/*
 * Takes the encoder's output apart again and compares it with the input. The chunk walk checks the
 * header fields and joins the IDAT data, Inflate unpacks that zlib stream and checks its block
 * lengths and checksum, and the rows that come out are held against the source pixels. A second
 * test covers an image without width and a path that cannot be written.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/render/PngWriter.h"

namespace {

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Reads the stored-block zlib stream back; a real decoder would accept it too.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& z) {
  std::vector<uint8_t> out;
  // Skips the two-byte zlib header; the first block starts right after it.
  size_t i = 2;
  while (i < z.size()) {
    bool last = z[i] & 1;
    EXPECT_EQ(z[i] & 6, 0) << "only stored blocks are expected";
    uint16_t len = uint16_t(z[i + 1] | z[i + 2] << 8), nlen = uint16_t(z[i + 3] | z[i + 4] << 8);
    EXPECT_EQ(uint16_t(~len), nlen);
    // A stored block is a flag byte, the length and its complement (two bytes each, low byte
    // first), then the data: hence 5 + len.
    out.insert(out.end(), z.begin() + long(i + 5), z.begin() + long(i + 5 + len));
    i += 5 + len;
    if (last) break;
  }
  uint32_t a = 1, b = 0;
  for (uint8_t c : out) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  EXPECT_EQ(Be32(&z[i]), (b << 16) | a) << "Adler-32";
  return out;
}

TEST(PngWriter, EncodesRowsWithValidChunksAcrossSeveralBlocks) {
  // 200 × 100 RGBA rows make ~80 kB: more than one stored block.
  const int w = 200, h = 100;
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 7 + i / 13);
  std::vector<uint8_t> png = hb::EncodePng(w, h, rgba.data());
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);

  size_t pos = 8;
  std::vector<uint8_t> idat;
  bool sawEnd = false;
  // Besides its data a chunk takes 12 bytes: length, type and CRC, four each.
  while (pos + 12 <= png.size()) {
    uint32_t len = Be32(&png[pos]);
    std::string type(reinterpret_cast<const char*>(&png[pos + 4]), 4);
    const uint8_t* data = &png[pos + 8];
    if (type == "IHDR") {
      EXPECT_EQ(Be32(data), uint32_t(w));
      EXPECT_EQ(Be32(data + 4), uint32_t(h));
      EXPECT_EQ(data[8], 8);
      EXPECT_EQ(data[9], 6);
    } else if (type == "IDAT") {
      idat.insert(idat.end(), data, data + len);
    } else if (type == "IEND") {
      sawEnd = true;
    }
    pos += 12 + len;
  }
  EXPECT_TRUE(sawEnd);
  EXPECT_EQ(pos, png.size());
  std::vector<uint8_t> raw = Inflate(idat);
  // A filter byte leads each row, so 100 rows of 801 bytes give 80100, past the 65535 one stored
  // block can hold.
  ASSERT_EQ(raw.size(), size_t(h) * (w * 4 + 1));
  for (int y = 0; y < h; ++y) {
    EXPECT_EQ(raw[size_t(y) * (w * 4 + 1)], 0) << "filter byte";
    EXPECT_EQ(std::memcmp(&raw[size_t(y) * (w * 4 + 1) + 1], &rgba[size_t(y) * w * 4], size_t(w) * 4), 0);
  }
}

TEST(PngWriter, RefusesEmptyImagesAndUnwritablePaths) {
  EXPECT_TRUE(hb::EncodePng(0, 10, nullptr).empty());
  uint8_t px[4] = {1, 2, 3, 4};
  EXPECT_FALSE(hb::WritePng("/nonexistent-dir/shot.png", 1, 1, px));
}

}  // namespace
