#pragma once
// The village turns green level by level (GameManager::NatureEnv), mostly
// away from where the player stands. Each piece that appears during play is
// shown by the focus camera, after whatever it is showing: a pad on offer
// keeps its turn. Pieces a saved game opens at the start are no news.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace hb {
class SceneObject;
}

class GreeneryFocus : public hb::Component {
 public:
  // Pieces that appear before this much play time come with the saved game.
  float restoreWindow = 3;
  // Waiting to be shown, oldest first.
  std::vector<hb::Ref<hb::SceneObject>> waiting;

  void Update() override;

 private:
  std::vector<bool> shown_;  // per piece: active when last looked at
};
