/*
 * Turns a buffer of RGBA pixels into a complete PNG in memory and, for WritePng, puts that on
 * disk. EncodePng lays the pixels out as scanlines, wraps them in an uncompressed zlib stream and
 * passes each part to Chunk, which frames it with a length and a checksum. WritePng encodes before
 * it opens a file, so refused input leaves the disk untouched.
 */
#include "platform/render/PngWriter.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Log.h"

namespace hb {
namespace {

// The table is filled on the first call and kept. Passing an earlier result as `crc` continues
// that checksum, because the inversion on entry undoes the one on exit.
uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
  static uint32_t table[256];
  static bool made = false;
  if (!made) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    made = true;
  }
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
  return ~crc;
}

// Highest byte first, as PNG fields and the Adler-32 need; the stored block lengths run the other
// way and are pushed by hand.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Put32(out, uint32_t(data.size()));
  // Taken after the length, since the checksum covers the type and the data but not the length.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32(out, Crc32(out.data() + start, out.size() - start));
}

}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* rgba) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // An empty result is the failure signal WritePng tests for.
  if (width <= 0 || height <= 0 || !rgba) return {};
  std::vector<uint8_t> ihdr;
  Put32(ihdr, uint32_t(width));
  Put32(ihdr, uint32_t(height));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter set, no interlace
  Chunk(out, "IHDR", ihdr);

  // Raw scanlines: filter byte 0, then the row.
  const size_t rowBytes = size_t(width) * 4;
  std::vector<uint8_t> raw;
  raw.reserve((rowBytes + 1) * size_t(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgba + rowBytes * size_t(y), rgba + rowBytes * size_t(y + 1));
  }
  // zlib stream of stored blocks (at most 65535 bytes each) and an Adler-32.
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t pos = 0;
  do {
    // A 100 × 200 picture has 200 rows of 401 bytes, 80200 in all: one block of 65535, then a last
    // one of 14665.
    size_t n = std::min<size_t>(65535, raw.size() - pos);
    bool last = pos + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(uint8_t(n));
    z.push_back(uint8_t(n >> 8));
    // The length is repeated with its bits inverted, as the stored block format requires.
    z.push_back(uint8_t(~n));
    z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + long(pos), raw.begin() + long(pos + n));
    pos += n;
  } while (pos < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Put32(z, (b << 16) | a);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return out;
}

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba) {
  std::vector<uint8_t> png = EncodePng(width, height, rgba);
  if (png.empty()) {
    Log::Error("Screenshot: nothing to write to " + path);
    return false;
  }
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    Log::Error("Screenshot: cannot write " + path);
    return false;
  }
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // The call stands before `&& ok`, so the file is flushed and closed even after a failed write.
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    Log::Error("Screenshot: cannot write " + path);
    return false;
  }
  Log::Info("Screenshot written: " + path);
  return true;
}

}  // namespace hb
