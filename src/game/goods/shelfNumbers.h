#pragma once
// Prints a shelf's stock as a label: "x12".
#include "platform/core/Component.h"

namespace hb {
class WorldText;
}
class Shelf;

class shelfNumbers : public hb::Component {
 public:
  hb::Ref<hb::WorldText> text;
  hb::Ref<Shelf> shelf;
  void Update() override;
};
