#pragma once
// The text table: every localised string of the game, one row per text id.
#include <memory>
#include <vector>

#include "game/shell/TextLanguage.h"

struct ExcelLanguage {
  std::vector<TextLanguage> textLanguages;
};
using ExcelLanguagePtr = std::shared_ptr<const ExcelLanguage>;
