#include "game/core/GreeneryFocus.h"

#include "game/core/FocusCamera.h"
#include "game/core/GameManager.h"
#include "platform/core/SceneObject.h"

void GreeneryFocus::Update() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  const auto& pieces = gm->NatureEnv;
  if (shown_.size() != pieces.size()) shown_.assign(pieces.size(), false);
  for (size_t i = 0; i < pieces.size(); ++i) {
    hb::SceneObject* p = pieces[i].get();
    const bool on = p && p->activeSelf();
    if (on && !shown_[i] && gm->playTime >= restoreWindow) waiting.emplace_back(p);
    shown_[i] = on;
  }
  // One at a time, and only while the camera shows nothing else and no
  // level-up waits for its reward.
  while (!waiting.empty() && !waiting.front()) waiting.erase(waiting.begin());
  FocusCamera* f = FocusCamera::instance.get();
  if (waiting.empty() || !f || f->focusRoutine || f->focusing() || !gm->gainExp) return;
  hb::SceneObject* next = waiting.front().get();
  waiting.erase(waiting.begin());
  f->SetCameraFocus(next);
}
