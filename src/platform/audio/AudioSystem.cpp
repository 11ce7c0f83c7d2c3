/*
 * Keeps the books of a mixer without making sound, and decides which backend the audio system
 * uses. Play takes the first free slot and returns an id built from the slot and a generation
 * number; later calls look that id up and do nothing once the slot has been reused. Time enters
 * only through Update, which the system calls with the engine's unscaled time.
 */
#include "platform/audio/AudioSystem.h"

#include <limits>

#include "platform/core/Log.h"

namespace hb {

namespace {
constexpr int kSlotBits = 16;
constexpr int kSlotMask = (1 << kSlotBits) - 1;
}  // namespace

// ---- silent backend ----------------------------------------------------------

const SilentAudioBackend::Voice* SilentAudioBackend::FindVoice(int voice) const {
  if (voice < 0) return nullptr;
  size_t slot = size_t(voice & kSlotMask);
  // Slot 2 in generation 3 has the id 3 * 65536 + 2 = 196610; once the slot is reused its stored
  // id differs and the old one finds nothing.
  if (slot >= voices.size() || voices[slot].id != voice) return nullptr;
  return &voices[slot];
}

SilentAudioBackend::Voice* SilentAudioBackend::FindVoice(int voice) {
  return const_cast<Voice*>(static_cast<const SilentAudioBackend*>(this)->FindVoice(voice));
}

int SilentAudioBackend::Play(const ClipPtr& clip, float volume, bool loop) {
  if (!clip) return -1;
  // Dropping half at a time keeps the costly erase at the front rare; with maxRecords 0 nothing is
  // dropped.
  if (played.size() >= maxRecords && maxRecords > 0) played.erase(played.begin(), played.begin() + long(played.size() / 2));
  played.push_back({clip->name, volume, now});

  size_t slot = 0;
  while (slot < voices.size() && voices[slot].playing) ++slot;
  if (slot > size_t(kSlotMask)) return -1;  // 65k voices at once: nothing sane plays that
  if (slot == voices.size()) voices.emplace_back();
  // Generations wrap within the positive int range.
  int gen = nextGeneration_;
  // The largest generation is 32767, as more would not fit above the 16 slot bits; after it comes
  // 1 again.
  nextGeneration_ = nextGeneration_ >= (std::numeric_limits<int>::max() >> kSlotBits) ? 1 : nextGeneration_ + 1;

  Voice& v = voices[slot];
  v.id = (gen << kSlotBits) | int(slot);
  v.clip = clip;
  v.volume = volume;
  v.loop = loop;
  v.started = now;
  v.ends = loop ? std::numeric_limits<double>::infinity() : now + double(clip->length());
  // A clip of zero length counts as ended at once, so its slot is free for the next Play.
  v.playing = v.ends > now;
  return v.id;
}

void SilentAudioBackend::SetVolume(int voice, float volume) {
  if (Voice* v = FindVoice(voice)) v->volume = volume;
}

void SilentAudioBackend::Stop(int voice) {
  if (Voice* v = FindVoice(voice)) {
    v->playing = false;
    v->clip.reset();
  }
}

bool SilentAudioBackend::IsPlaying(int voice) const {
  const Voice* v = FindVoice(voice);
  return v && v->playing && now < v->ends;
}

void SilentAudioBackend::Update(double t) {
  now = t;
  for (Voice& v : voices) {
    if (v.playing && now >= v.ends) {
      v.playing = false;
      v.clip.reset();
    }
  }
}

size_t SilentAudioBackend::playingCount() const {
  size_t n = 0;
  for (const Voice& v : voices) n += (v.playing && now < v.ends) ? 1 : 0;
  return n;
}

// ---- system ------------------------------------------------------------------

AudioSystem::AudioSystem() : backend_(std::make_unique<SilentAudioBackend>()) {
  if (Engine* e = Engine::TryGet()) backend_->Update(e->time().unscaledTime);
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) return;
  if (!backend->Open()) {
    if (!warned_) {
      std::string why = backend->lastError();
      Log::Warning("No audio device could be opened" + (why.empty() ? std::string() : " (" + why + ")") +
                   "; the game runs without sound");
      warned_ = true;
    }
    // A silent backend already in place is kept, with its voices and records.
    if (!silent()) backend_ = std::make_unique<SilentAudioBackend>();
  } else {
    backend_ = std::move(backend);
  }
  // Without this, a Play before the next frame would be timed from the new backend's initial
  // clock.
  if (Engine* e = Engine::TryGet()) backend_->Update(e->time().unscaledTime);
}

void AudioSystem::OnInput() { backend_->Update(Engine::Get().time().unscaledTime); }

void AudioSystem::OnEndOfFrame() { backend_->Update(Engine::Get().time().unscaledTime); }

}  // namespace hb
