#pragma once
// The mixer front: voices play clips through a backend. The silent backend
// (headless, tests, or no sound device) plays nothing but keeps the same
// bookkeeping: which clip each voice plays, at what volume, until when.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"

namespace hb {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual bool Open() = 0;
  virtual int Play(const ClipPtr& clip, float volume, bool loop) = 0;  // voice id or -1
  virtual void SetVolume(int voice, float volume) = 0;
  virtual void Stop(int voice) = 0;
  virtual bool IsPlaying(int voice) const = 0;
  virtual void Update(double now) { (void)now; }
  // Why Open failed, for the warning.
  virtual std::string lastError() const { return {}; }
};

// Records what played; voices end after the clip's length of unscaled time.
class SilentAudioBackend : public AudioBackend {
 public:
  // A voice id names a slot and the play that used it, so the id a source
  // kept from an earlier play never reads as playing once its slot is reused.
  struct Voice {
    int id = -1;
    ClipPtr clip;
    float volume = 0;
    bool loop = false;
    double started = 0, ends = 0;
    bool playing = false;
  };
  struct Record {
    std::string clip;
    float volume;
    double at;
  };
  bool Open() override { return true; }
  int Play(const ClipPtr& clip, float volume, bool loop) override;
  void SetVolume(int voice, float volume) override;
  void Stop(int voice) override;
  bool IsPlaying(int voice) const override;
  void Update(double now) override;
  std::vector<Voice> voices;
  std::vector<Record> played;  // every Play, in order (the oldest half dropped past maxRecords)
  size_t maxRecords = 100000;
  double now = 0;  // unscaled seconds, set by the AudioSystem every frame
  size_t playingCount() const;
  const Voice* FindVoice(int voice) const;
  Voice* FindVoice(int voice);

 private:
  int nextGeneration_ = 1;
};

class AudioSystem : public EngineSystem {
 public:
  AudioSystem();
  // Installs a backend; when it cannot open, logs one warning and stays silent.
  // Sources keep their voice ids, so install the backend before sounds play.
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }
  SilentAudioBackend* silent() { return dynamic_cast<SilentAudioBackend*>(backend_.get()); }
  void OnInput() override;  // the backend's clock, before anything plays this frame
  void OnEndOfFrame() override;
  bool fellBackToSilent() const { return warned_; }

 private:
  std::unique_ptr<AudioBackend> backend_;
  bool warned_ = false;
};

}  // namespace hb
