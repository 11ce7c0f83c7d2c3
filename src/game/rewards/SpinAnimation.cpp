#include "game/rewards/SpinAnimation.h"

#include <cmath>

namespace {

// Euler angles as 0..360.
hb::Vec3 Positive(hb::Vec3 e) {
  auto wrap = [](float a) {
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360 : a;
  };
  return {wrap(e.x), wrap(e.y), wrap(e.z)};
}

}  // namespace

void SpinAnimation::OnEnable() { StartSpin(); }

void SpinAnimation::Start() { StartSpin(); }

void SpinAnimation::OnDisable() {
  if (tween_) tween_->Kill();
  tween_.reset();
}

void SpinAnimation::StartSpin() {
  // A new turn replaces the one running, so enabling twice in a row does
  // not stack two tweens fighting over the rotation.
  if (tween_) tween_->Kill();
  const hb::Vec3 from = Positive(transform().localEulerAngles());
  const hb::Vec3 to = from + spinAxis * 360.0f;
  tween_ = hb::Tweens::LocalRotate(object(), to, spinDuration, hb::RotateMode::FastBeyond360)
               ->SetEase(spinEase)
               ->SetUpdate(true);
  if (isLooping) tween_->SetLoops(-1, hb::LoopType::Restart);
}
