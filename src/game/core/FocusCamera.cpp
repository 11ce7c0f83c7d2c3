/*
 * Other code reaches this through the GameManager::setCameraFocus hook, which OnCreate installs.
 * Each request restarts one routine, TemporaryFocus, which waits for gainExp, places a marker and
 * switches the view off when time is up. The handle and the marker are shared state, so at most
 * one focus runs at a time.
 */
#include "game/core/FocusCamera.h"

#include "game/core/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/render/CameraRig.h"

void FocusCamera::OnCreate() {
  instance = this;
  GameManager::setCameraFocus = [](hb::SceneObject* target) {
    if (FocusCamera* f = instance.get()) f->SetCameraFocus(target);
  };
}

void FocusCamera::OnDestroy() {
  // A component that is no longer the current instance must not clear the hook, or it would cut
  // off its successor.
  if (instance.get() == this) {
    instance = nullptr;
    GameManager::setCameraFocus = nullptr;
  }
  DropMarker();
}

void FocusCamera::SetView(bool on) {
  if (hb::CameraRig* rig = virtualCamera.get())
    if (rig->object()->activeSelf() != on) rig->object()->SetActive(on);
}

bool FocusCamera::focusing() const {
  hb::CameraRig* rig = virtualCamera.get();
  return rig && rig->object()->activeInHierarchy();
}

void FocusCamera::DropMarker() {
  if (hb::SceneObject* m = marker.get()) hb::Destroy(m);
  marker = nullptr;
}

void FocusCamera::SetCameraFocus(hb::SceneObject* target) {
  if (!virtualCamera) return;
  SetView(true);
  if (focusRoutine) StopRoutine(focusRoutine);
  focusRoutine = StartRoutine(TemporaryFocus(hb::Ref<hb::SceneObject>(target)));
}

hb::Routine FocusCamera::TemporaryFocus(hb::Ref<hb::SceneObject> target) {
  // The view is switched off again each frame while waiting, since SetCameraFocus has already
  // turned it on. Without a GameManager there is no wait.
  while (GameManager::instance && !GameManager::instance->gainExp) {
    SetView(false);
    co_await hb::NextFrame();
  }
  SetView(true);
  // The replaced focus's marker goes with it.
  DropMarker();
  hb::SceneObject* m = hb::Engine::Get().CreateObject("FocusMarker");
  if (hb::SceneObject* t = target.get()) {
    m->transform.SetPosition(t->transform.position());
    m->transform.SetRotation(t->transform.rotation());
  }
  marker = m;
  if (hb::CameraRig* rig = virtualCamera.get()) rig->follow = m;
  float timer = 0;
  while (true) {
    if (timer >= temporaryFocusDuration) {
      // The handle is cleared first so a later request does not stop a finished routine.
      focusRoutine = {};
      SetView(false);
      DropMarker();
      co_return;
    }
    timer += hb::Time::deltaTime();
    co_await hb::NextFrame();
  }
}
