/*
 * Restores the child between 1 and 6 accumulated seconds, then destroys this component.
 */
#include "game/player/KeepInplace.h"

#include "platform/core/Engine.h"

void KeepInplace::Update() {
  delayTime += hb::Time::deltaTime();
  if (delayTime > 1 && delayTime < 6) {
    if (hb::SceneObject* c = object()->child(0)) c->transform.localPosition = pos;
    hb::Destroy(this);
  }
}
