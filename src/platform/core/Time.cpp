/*
 * Each call reads the engine's one TimeState afresh; nothing is cached here, and only the time
 * scale is written.
 */
#include "platform/core/Time.h"

#include "platform/core/Engine.h"

namespace hb {

static TimeState& T() { return Engine::Get().time(); }

float Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
float Time::timeScale() { return T().timeScale; }
// A negative scale is stored as 0, so scaled time can stop but not run backwards.
void Time::SetTimeScale(float s) { T().timeScale = s < 0 ? 0 : s; }
double Time::time() { return T().time; }
double Time::unscaledTime() { return T().unscaledTime; }
double Time::realtimeSinceStartup() { return T().realtime; }
uint64_t Time::frameCount() { return T().frameCount; }

}  // namespace hb
