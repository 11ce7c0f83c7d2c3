#include "game/ui/OffscreenMarker.h"

#include "platform/render/MeshRenderer.h"

// The overlay draws for every enabled registration, so the registration
// follows this component's own enabled state: a hidden pad is not pointed at.
void OffscreenMarker::Start() {
  auto* reg = object()->AddComponent<hb::OffscreenMarker>();
  reg->sprite = Icon;
  reg->arrowSprite = Arrow;
  reg->color = Color;
  registered_ = reg;
}

void OffscreenMarker::OnEnable() {
  if (hb::Component* r = registered_.get()) r->SetEnabled(true);
}

void OffscreenMarker::OnDisable() {
  if (hb::Component* r = registered_.get()) r->SetEnabled(false);
}
