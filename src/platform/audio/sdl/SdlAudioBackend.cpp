#include "platform/audio/sdl/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "platform/core/Log.h"

namespace hb {

int MixVolume(float volume) {
  if (!(volume > 0)) return 0;  // also NaN
  return int(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

namespace {

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card ALSA prints a page of its own lines to standard error;
// the backend's one warning says what matters. SDL loads the same library by
// the same name, so the handler set here is the one it uses.
void SilenceAlsa() {
  static bool done = false;
  if (done) return;
  done = true;
  void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!lib) return;  // no ALSA, nothing to silence; the library stays loaded otherwise
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"));
  if (set) set(&QuietAlsa);
}

constexpr int kFirstChannels = 32;
constexpr int kMaxChannels = 256;
constexpr int kChannelBits = 8;  // channel numbers below kMaxChannels

class SdlAudioBackend : public AudioBackend {
 public:
  ~SdlAudioBackend() override { Close(); }

  bool Open() override {
    SilenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error_ = SDL_GetError();
      return false;
    }
    sdlAudio_ = true;
    if (Mix_OpenAudioDevice(48000, AUDIO_S16SYS, 2, 1024, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
      error_ = Mix_GetError();
      Close();
      return false;
    }
    mixer_ = true;
    int channels = 0;
    if (!Mix_QuerySpec(&freq_, &format_, &channels)) {
      error_ = Mix_GetError();
      Close();
      return false;
    }
    deviceChannels_ = channels;
    channels_ = Mix_AllocateChannels(kFirstChannels);
    generation_.assign(size_t(kMaxChannels), 0);
    return true;
  }

  std::string lastError() const override { return error_; }

  int Play(const ClipPtr& clip, float volume, bool loop) override {
    if (!mixer_ || !clip) return -1;
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return -1;
    int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0 && channels_ < kMaxChannels) {
      // Every channel busy: more emitters overlap than planned for, so grow.
      channels_ = Mix_AllocateChannels(std::min(channels_ * 2, kMaxChannels));
      ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (ch < 0 || ch >= kMaxChannels) return -1;
    Mix_Volume(ch, MixVolume(volume));
    int gen = ++generation_[size_t(ch)];
    if (gen >= (1 << 22)) gen = generation_[size_t(ch)] = 1;
    return (gen << kChannelBits) | ch;
  }

  void SetVolume(int voice, float volume) override {
    if (int ch = Channel(voice); ch >= 0) Mix_Volume(ch, MixVolume(volume));
  }

  void Stop(int voice) override {
    if (int ch = Channel(voice); ch >= 0) Mix_HaltChannel(ch);
  }

  bool IsPlaying(int voice) const override {
    int ch = Channel(voice);
    return ch >= 0 && Mix_Playing(ch) != 0;
  }

 private:
  struct Converted {
    ClipPtr clip;  // holds the clip so its address stays a unique key
    std::vector<Uint8> data;
    Mix_Chunk chunk{};
  };

  // The channel a voice id still owns, or -1 once another play took it.
  int Channel(int voice) const {
    if (!mixer_ || voice < 0) return -1;
    int ch = voice & ((1 << kChannelBits) - 1);
    if (ch >= channels_ || generation_[size_t(ch)] != (voice >> kChannelBits)) return -1;
    return ch;
  }

  Mix_Chunk* ChunkFor(const ClipPtr& clip) {
    auto it = chunks_.find(clip.get());
    if (it != chunks_.end()) return &it->second.chunk;
    const std::vector<float>& samples = clip->Samples();
    if (samples.empty() || clip->sampleRate <= 0) return nullptr;

    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, clip->sampleRate, format_, Uint8(deviceChannels_), freq_) < 0) {
      Log::Warning("Audio clip " + clip->name + " cannot be converted: " + SDL_GetError());
      return nullptr;
    }
    Converted& c = chunks_[clip.get()];
    c.clip = clip;
    size_t bytes = samples.size() * sizeof(float);
    c.data.resize(bytes * size_t(std::max(cvt.len_mult, 1)));
    // Clips are synthesised; keep any stray sample from wrapping around.
    auto* out = reinterpret_cast<float*>(c.data.data());
    for (size_t i = 0; i < samples.size(); ++i) {
      float s = samples[i];
      out[i] = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    }
    size_t len = bytes;
    if (cvt.needed) {
      cvt.buf = c.data.data();
      cvt.len = int(bytes);
      if (SDL_ConvertAudio(&cvt) != 0) {
        Log::Warning("Audio clip " + clip->name + " cannot be converted: " + SDL_GetError());
        chunks_.erase(clip.get());
        return nullptr;
      }
      len = size_t(cvt.len_cvt);
    }
    c.data.resize(len);
    c.chunk.allocated = 0;  // the buffer is ours, not the mixer's
    c.chunk.abuf = c.data.data();
    c.chunk.alen = Uint32(len);
    c.chunk.volume = MIX_MAX_VOLUME;
    return &c.chunk;
  }

  void Close() {
    if (mixer_) {
      Mix_HaltChannel(-1);
      Mix_CloseAudio();
      mixer_ = false;
    }
    chunks_.clear();
    if (sdlAudio_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      sdlAudio_ = false;
    }
  }

  bool sdlAudio_ = false, mixer_ = false;
  int freq_ = 0, deviceChannels_ = 2, channels_ = 0;
  Uint16 format_ = AUDIO_S16SYS;
  std::vector<int> generation_;
  std::map<const AudioClip*, Converted> chunks_;
  std::string error_;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeSdlAudioBackend() { return std::make_unique<SdlAudioBackend>(); }

}  // namespace hb
