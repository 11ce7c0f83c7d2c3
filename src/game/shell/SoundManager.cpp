/*
 * Keeps two channels in step with the stored settings by rereading them every frame, so a changed
 * setting needs no notification. Callers fetch a clip with Slot and hand it to PlaySound or
 * CreateSound, which both ignore an empty one.
 */
#include "game/shell/SoundManager.h"

#include "platform/store/SettingsStore.h"

void SoundManager::OnCreate() {
  instance = this;
  ApplySettings();
}

void SoundManager::OnDestroy() {
  if (instance.get() == this) instance = nullptr;
}

void SoundManager::Update() { ApplySettings(); }

void SoundManager::ApplySettings() {
  const hb::SettingsStore& store = hb::SettingsStore::Get();
  // Music is on or off: a stored 0.5 mutes it, while the effects volume below uses the stored
  // number directly.
  if (hb::AudioSource* m = music.get()) m->SetVolume(store.GetFloat("music", 1.0f) == 1.0f ? kMusicVolume : 0.0f);
  if (hb::AudioSource* s = sound.get()) s->SetVolume(store.GetFloat("sound", 1.0f));
}

hb::ClipPtr SoundManager::Slot(int i) const {
  if (i < 0 || i >= int(sounds.size())) {
    hb::Log::Warning("Sound slot " + std::to_string(i) + " is empty");
    return nullptr;
  }
  return sounds[size_t(i)];
}

void SoundManager::PlaySound(const hb::ClipPtr& clip) {
  hb::AudioSource* s = sound.get();
  if (!s || !clip) return;
  s->clip = clip;
  s->Play();
}

hb::SceneObject* SoundManager::CreateSound(const hb::ClipPtr& clip, hb::Vec3 position, float volume) {
  if (!clip) return nullptr;
  hb::Engine& e = hb::Engine::Get();
  hb::SceneObject* emitter = e.CreateObject(clip->name);
  emitter->transform.SetPosition(position);
  emitter->transform.SetRotation(hb::Quat::Identity());
  auto* src = emitter->AddComponent<hb::AudioSource>();
  src->clip = clip;
  src->loop = false;
  // The volume is fixed now: turning sound off later leaves this one playing.
  const hb::AudioSource* channel = sound.get();
  // With the channel at 0.4 and a factor of 0.5, the emitter plays at 0.2.
  src->SetVolume((channel ? channel->volume : 1.0f) * volume);
  src->Play();
  // The returned pointer must not be kept beyond this delay.
  e.Destroy(emitter, kEmitterLifetime);
  return emitter;
}
