#pragma once
// Applies the game's rendering settings to the scene's terrain before its first frame.
#include "platform/core/Component.h"

namespace hb {
class Terrain;
}

class OptimizeTerrain : public hb::Component {
 public:
  hb::Ref<hb::Terrain> terrain;  // empty: the terrain on the same object

  void Start() override;
};
