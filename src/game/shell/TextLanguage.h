#pragma once
// One row of the text table: an English and a Vietnamese text. A text id is
// the row's position in the table; `id` is only the number it was authored with.
#include <cstdint>
#include <string>

struct TextLanguage {
  int32_t id = 0;
  std::string eng;
  std::string vni;
};
