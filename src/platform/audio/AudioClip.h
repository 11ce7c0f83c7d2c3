#pragma once
// A sound as mono PCM samples (-1..1). Clips are synthesised by world/, and
// may be made deferred: their samples are made the first time anyone asks
// (a silent run that never plays a sound never makes it).
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hb {

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  // The PCM. Empty in a deferred clip until Samples() has run its maker.
  mutable std::vector<float> samples;
  // The samples, made now when the clip was deferred. Safe from any thread:
  // a worker may prepare clips while the frame loop plays them.
  const std::vector<float>& Samples() const;
  // True once the samples exist (at once for a clip that was not deferred).
  bool ready() const { return !maker_ || maker_->done.load(std::memory_order_acquire); }
  float length() const {
    const auto& s = Samples();
    return sampleRate > 0 ? float(s.size()) / float(sampleRate) : 0.0f;
  }
  // A clip whose samples `make` produces on first use.
  static std::shared_ptr<AudioClip> Deferred(std::string name, int sampleRate,
                                             std::function<std::vector<float>()> make);

 private:
  struct Maker {
    std::once_flag once;
    std::atomic<bool> done{false};
    std::function<std::vector<float>()> make;
  };
  std::shared_ptr<Maker> maker_;
};
using ClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace hb
