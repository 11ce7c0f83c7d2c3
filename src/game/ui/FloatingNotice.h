#pragma once
// A short notice on the HUD (the offline text): it rises a little, fades out
// and removes itself.
#include "platform/core/Engine.h"

class FloatingNotice : public hb::Component {
 public:
  float rise = 140;   // canvas units
  float hold = 0.6f;  // seconds fully shown
  float fade = 0.9f;  // seconds of the fade and rise
  // Real time: the notice also clears while the game is paused.
  void Start() override;
  void Update() override;

 private:
  float age_ = 0;
  float startY_ = 0;
};
