/*
 * Polls each frame until the watched object, the template and an active `tough` are all present,
 * then spawns the copy and starts ShowBanner. The two flags live as long as the component and stop
 * a second copy, while the key in the settings store outlives the run and picks between the long
 * and the short banner.
 */
#include "game/core/TemplateActivator.h"

#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/tween/Tween.h"

void TemplateActivator::OnCreate() {
  Instance = this;
  instantiatedFlag = false;
  if (hb::SceneObject* t = targetToEnable.get()) t->SetActive(false);
}

void TemplateActivator::OnDestroy() {
  // Cleared only by its current holder, so destroying an older component does not wipe a newer
  // one's entry.
  if (Instance.get() == this) Instance = nullptr;
}

void TemplateActivator::Update() {
  hb::SceneObject* watch = objectToWatch.get();
  hb::SceneObject* t = tough.get();
  if (!watch || !templateToInstantiate || !t || !t->activeInHierarchy() || alreadyInstantiated) return;
  hb::SceneObject* parent = watch->parent();
  if (!parent) {
    if (!warnedNoParent) hb::Log::Warning("objectToWatch has no parent!");
    warnedNoParent = true;
    // alreadyInstantiated is still false here, so the spawn is tried again each frame until a
    // parent exists.
    return;
  }
  hb::SceneObject* c = hb::Instantiate(templateToInstantiate, parent);
  c->transform.localPosition = localPosition;
  c->transform.localRotation = localRotation;
  copy = c;
  instantiatedFlag = true;
  alreadyInstantiated = true;
  hb::Log::Info("Instantiated " + templateToInstantiate.name() + " under " + parent->name);
  StartRoutine(ShowBanner());
}

hb::Routine TemplateActivator::ShowBanner() {
  co_await hb::NextFrame();
  hb::SceneObject* banner = targetToEnable.get();
  if (!instantiatedFlag || !banner) co_return;
  banner->SetActive(true);
  hb::SettingsStore& store = hb::SettingsStore::Get();
  // The waits below span many frames and the banner may be gone by then, so it is tested through
  // this reference after them.
  hb::Ref<hb::SceneObject> b(banner);
  if (store.HasKey(PlayerPrefKey)) {
    co_await hb::Wait(2.0f);
    if (b) b->SetActive(false);
    hb::Log::Info("Target hidden after delay.");
    co_return;
  }
  // Stored before the slide starts, so a run that ends halfway still counts as the first showing.
  store.SetInt(PlayerPrefKey, 1);
  store.Save();
  const float startY = banner->transform.localPosition.y;
  // With startY at 200 the banner slides to -820; startY was read beforehand so the way back ends
  // where it began.
  hb::Tweens::LocalMoveY(banner, startY - kSlideDistance, 1.0f)->SetEase(hb::Ease::OutCubic);
  co_await hb::Wait(1.0f);
  co_await hb::WaitRealtime(3.0f);
  if (!b) co_return;
  hb::Tweens::LocalMoveY(b.get(), startY, 1.0f)->SetEase(hb::Ease::InCubic);
  co_await hb::Wait(1.0f);
  if (!b) co_return;
  b->SetActive(false);
  hb::Log::Info("Target hidden again after sliding.");
}
