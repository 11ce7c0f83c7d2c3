#pragma once
// The alert slide shared by the nap announcements: the banner shows, slides
// 1020 units down over 1 s (out-cubic), stays 3 s of real time (the game's
// time scale does not stretch it), slides back over 1 s (in-cubic), hides and
// logs `doneLine`. Start it on the component that owns the announcement: it
// ends with that component's object.
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace hb {
class SceneObject;
}

hb::Routine SlideBanner(hb::Ref<hb::SceneObject> banner, std::string doneLine);
