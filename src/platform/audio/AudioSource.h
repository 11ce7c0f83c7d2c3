#pragma once
// A sound source on a scene object: a clip, a volume, looping, play and stop.
// Sources play through the AudioSystem's backend (SDL_mixer in a window, the
// silent backend headless, which still tracks what plays and for how long).
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace hb {

class AudioSource : public Component {
 public:
  ClipPtr clip;
  float volume = 1.0f;
  bool loop = false;
  bool playOnEnable = false;

  void Play();  // from the start, cutting off what this source played
  void Stop();
  bool isPlaying() const;
  // Changes take effect on the playing voice at once.
  void SetVolume(float v);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;  // pushes volume changes to the backend

  int voice = -1;  // backend voice while playing
 private:
  float appliedVolume_ = -1;
};

}  // namespace hb
