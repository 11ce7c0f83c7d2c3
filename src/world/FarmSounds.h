#pragma once
// The animals' voices, synthesised once and shared: a cow's moo and a hen's cluck.
#include "platform/audio/AudioClip.h"

namespace world {

hb::ClipPtr MooClip();
hb::ClipPtr CluckClip();

}  // namespace world
