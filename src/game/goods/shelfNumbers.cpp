#include "game/goods/shelfNumbers.h"

#include <string>

#include "game/goods/Shelf.h"
#include "platform/ui/Text.h"

void shelfNumbers::Update() {
  hb::WorldText* label = text.get();
  Shelf* s = shelf.get();
  if (!label || !s) return;
  // Built by appending: "x" + std::string trips a false -Wrestrict in GCC 12's optimiser.
  std::string t = "x";
  t += std::to_string(s->currentQuantity);
  label->text = std::move(t);
}
