/*
 * Each source drives at most one backend voice: Play stores the id it gets, and the other methods
 * act only while that id is non-negative. Game code may write the volume directly, so Update
 * forwards it when it differs from the value last applied.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace hb {

namespace {
AudioBackend& Backend() { return Engine::Get().System<AudioSystem>().backend(); }
}  // namespace

void AudioSource::Play() {
  if (!clip) return;
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource on " + name() + " is inactive and cannot play");
    return;
  }
  AudioBackend& b = Backend();
  if (voice >= 0) b.Stop(voice);
  // Holds the unclamped value, so a volume of 1.5 does not look changed on every Update.
  appliedVolume_ = volume;
  voice = b.Play(clip, Clamp01(volume), loop);
}

void AudioSource::Stop() {
  if (voice >= 0) Backend().Stop(voice);
  voice = -1;
}

bool AudioSource::isPlaying() const { return voice >= 0 && Backend().IsPlaying(voice); }

void AudioSource::SetVolume(float v) {
  volume = v;
  if (voice >= 0) {
    Backend().SetVolume(voice, Clamp01(v));
    appliedVolume_ = v;
  }
}

void AudioSource::OnEnable() {
  if (playOnEnable) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() {
  // Fields are written directly by game code; follow them on the voice.
  if (voice >= 0 && volume != appliedVolume_) SetVolume(volume);
}

}  // namespace hb
