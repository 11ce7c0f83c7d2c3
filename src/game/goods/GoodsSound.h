#pragma once
// Plays a sound slot as a one-shot emitter at a world position (through
// SoundManager when the scene has one; silent otherwise).
#include "platform/core/Math.h"

void PlayGoodsSound(int slot, hb::Vec3 position, float volume);
