/*
 * Scales each frame's turn by the elapsed time, so speed doesn't depend on frame rate.
 */
#include "game/rewards/SpinTransform.h"

void SpinTransform::Update() { transform().Rotate(v3 * (rotationSpeed * hb::Time::deltaTime())); }
