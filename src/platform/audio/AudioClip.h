#pragma once
// A sound as mono PCM samples (-1..1). Clips are synthesised by world/.
#include <memory>
#include <string>
#include <vector>

namespace hb {

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  std::vector<float> samples;
  float length() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0.0f; }
};
using ClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace hb
