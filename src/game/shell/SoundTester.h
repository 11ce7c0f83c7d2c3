#pragma once
// A debug aid: each press of F2 plays the next sound slot the way the game
// plays it (effects channel or one-shot emitter at its volume factor) and
// logs which one it was, so every slot can be heard in the running game.
#include <cstdint>

#include "platform/core/Engine.h"

class SoundTester : public hb::Component {
 public:
  int32_t next = 0;

  // Plays slot `slot` as the game would; returns whether anything played.
  bool PlaySlot(int32_t slot);
  void Update() override;
};
