#pragma once
// The sound service of the gameplay scene: a music channel and a shared
// effects channel that follow the "music" and "sound" settings every frame,
// and the effect clips addressed by slot number. Short interface sounds play
// on the effects channel, one at a time; game events that may overlap play
// as one-shot emitters in the world.
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

class SoundManager : public hb::Component {
 public:
  hb::Ref<hb::AudioSource> music;
  hb::Ref<hb::AudioSource> sound;
  std::vector<hb::ClipPtr> sounds;
  static inline hb::Ref<SoundManager> instance;

  // Music plays at this volume while "music" is exactly 1.
  static constexpr float kMusicVolume = 0.05f;
  // Emitters are removed this long after they were made (longer clips are cut).
  static constexpr float kEmitterLifetime = 2.0f;

  // The effects channel plays `clip` from its start, cutting off what it played.
  void PlaySound(const hb::ClipPtr& clip);
  // A one-shot emitter at `position`, at the effects volume × `volume`.
  hb::SceneObject* CreateSound(const hb::ClipPtr& clip, hb::Vec3 position, float volume);
  // The clip in sound slot `i`, or none (callers pass it on as it is).
  hb::ClipPtr Slot(int i) const;

  void OnCreate() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ApplySettings();
};
