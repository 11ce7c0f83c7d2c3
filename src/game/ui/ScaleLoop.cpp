/*
 * Loops a grow and a shrink as one sequence, whose handle lets OnClick end it; without a target
 * there is no sequence to kill.
 */
#include "game/ui/ScaleLoop.h"

void ScaleLoop::Start() {
  hb::SceneObject* t = target.get();
  if (!t) return;
  sequence = hb::Tweens::NewSequence(t);
  sequence->Append(hb::Tweens::Scale(t, scaleFactor, scaleDuration)->SetEase(hb::Ease::InOutQuad))
      ->Append(hb::Tweens::Scale(t, 1.0f, scaleDuration)->SetEase(hb::Ease::InOutQuad))
      ->SetLoops(-1, hb::LoopType::Restart);
}

void ScaleLoop::OnClick() {
  if (sequence) sequence->Kill(false);
}
