/*
 * Makes a deferred clip's samples once, on the first request, and hands back the stored ones from
 * then on.
 */
#include "platform/audio/AudioClip.h"

namespace hb {

const std::vector<float>& AudioClip::Samples() const {
  if (maker_ && !maker_->done.load(std::memory_order_acquire)) {
    // Threads arriving together wait here for the one running the maker; the release store then
    // lets later calls skip the lock.
    std::call_once(maker_->once, [this] {
      samples = maker_->make();
      maker_->make = nullptr;  // whatever it captured is not needed again
      maker_->done.store(true, std::memory_order_release);
    });
  }
  return samples;
}

std::shared_ptr<AudioClip> AudioClip::Deferred(std::string name, int sampleRate,
                                               std::function<std::vector<float>()> make) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = sampleRate;
  clip->maker_ = std::make_shared<Maker>();
  clip->maker_->make = std::move(make);
  return clip;
}

}  // namespace hb
