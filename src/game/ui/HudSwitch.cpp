#include "game/ui/HudSwitch.h"

#include <chrono>
#include <cstdio>

#include "platform/input/Input.h"

void HudSwitch::Update() {
  // The wall clock: a screenshot run steps the engine's clocks by a fixed frame.
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  if (since_ < 0) since_ = now;
  ++frames_;
  if (!hb::Input::Get().KeyPressedThisFrame(hb::Key::F3)) return;
  const double span = now - since_;
  char buf[128];
  std::snprintf(buf, sizeof buf, "HUD %s: %d frames in %.2f s, %.1f fps", shown_ ? "shown" : "hidden", frames_, span,
                span > 0 ? frames_ / span : 0.0);
  hb::Log::Info(buf);
  shown_ = !shown_;
  for (auto& c : canvases)
    if (c) c->SetEnabled(shown_);
  frames_ = 0;
  since_ = now;
}
