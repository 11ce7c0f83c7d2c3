#pragma once
// The title menu's "New game" button: it asks first, and only a "Yes" wipes
// the progress (ResetGameProgress, which also makes every later pad dearer)
// and starts again from the boot scene.
#include "game/core/ResetGameManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"

namespace world {

class NewGameFlow : public hb::Component {
public:
  hb::Ref<hb::Button> button;
  hb::Ref<hb::SceneObject>
      dialog; // the question with its two answers; hidden until asked
  hb::Ref<ResetGameManager> reset;
  // Whether the menu is already loading the game; then nothing is asked.
  std::function<bool()> busy;

  void Ask();
  void Confirm();
  void Cancel();
};

// Adds the button (top left of the menu) and its hidden dialog to `canvas`.
NewGameFlow *BuildNewGameButton(hb::SceneObject *canvas);

} // namespace world
