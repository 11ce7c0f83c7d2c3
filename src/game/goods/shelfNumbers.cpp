#include "game/goods/shelfNumbers.h"

#include <string>

#include "game/goods/Shelf.h"
#include "platform/ui/Text.h"

void shelfNumbers::Update() {
  hb::WorldText* label = text.get();
  Shelf* s = shelf.get();
  if (!label || !s) return;
  label->text = "x" + std::to_string(s->currentQuantity);
}
