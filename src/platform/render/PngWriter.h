#pragma once
// A small PNG encoder (RGBA8, stored deflate blocks: no compression library
// needed). Screenshots are rare, so size does not matter.
#include <cstdint>
#include <string>
#include <vector>

namespace hb {

// rgba: width * height * 4 bytes, rows top to bottom.
std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* rgba);
// Writes through a temporary file and a rename, so a reader never sees half a picture.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba);

}  // namespace hb
