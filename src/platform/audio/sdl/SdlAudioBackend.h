#pragma once
// The SDL2_mixer backend of the AudioSystem (windowed runtime only). Clips are
// converted once to the device's format and kept; every voice gets a mixer
// channel of its own, so one-shot emitters overlap freely.
//
//   auto& audio = hb::Engine::Get().System<hb::AudioSystem>();
//   audio.SetBackend(hb::MakeSdlAudioBackend());  // falls back to silent, with one warning
#include <memory>

#include "platform/audio/AudioSystem.h"

namespace hb {

std::unique_ptr<AudioBackend> MakeSdlAudioBackend();

// Volume 0..1 as the mixer's 0..128 (clamped, rounded).
int MixVolume(float volume);

}  // namespace hb
