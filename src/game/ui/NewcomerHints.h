#pragma once
// A newcomer's first minutes: a short line over the player's head, the guide
// arrow and a pulsing ring on the place to go, leading through the first pad,
// the first harvest, the first sale and the first collection. Each step ends
// for good once done; what is done is kept in the settings store
// (kDoneKey, one bit per step) and written at once, so no hint comes back
// after a restart.
#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace hb {
class WorldText;
}
class arrow_waypoints;

class NewcomerHints : public hb::Component {
 public:
  enum Step : int32_t { kFirstPad = 0, kFirstHarvest = 1, kFirstSale = 2, kFirstCollection = 3, kStepCount = 4 };
  // Text ids of the lines (scene values).
  struct Lines {
    int32_t pad = 0, plant = 0, growing = 0, harvest = 0, pickUp = 0, shelf = 0, checkout = 0, money = 0;
  } lines;
  static constexpr const char* kDoneKey = "hintsDone";
  static constexpr int32_t kAllDone = (1 << kStepCount) - 1;
  // A record this far along was played by someone who knows the loop.
  static constexpr int32_t kKnownFromEntry = 3;

  hb::Ref<hb::SceneObject> follow;  // the player
  hb::Ref<hb::WorldText> text;      // the line, on an object kept over `follow`
  hb::Ref<hb::SceneObject> ring;    // moved under the place to go
  hb::Ref<arrow_waypoints> arrow;   // pointed at the place to go
  float textHeight = 3.4f;

  int32_t done = 0;        // bits of the steps done
  int32_t shownText = -1;  // text id on show, -1: none
  hb::Vec3 target;         // where the current hint leads
  bool showing = false;

  bool Done(Step s) const { return (done & (1 << s)) != 0; }
  void Start() override;
  void Update() override;

 private:
  void MarkDone(Step s);
  // The current hint: its text id and place, or false when none is due.
  bool Choose(int32_t& textId, hb::Vec3& at);
  void Show(int32_t textId, hb::Vec3 at);
  void Hide();
  float moneyOnPiles_ = -1;
  float recheck_ = 0;
  float pulse_ = 0;
};
