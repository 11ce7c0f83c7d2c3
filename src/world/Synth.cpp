/*
 * Builds sound clips sample by sample in float buffers. A sound starts as a zeroed buffer from
 * Silence, AddTone and AddNoise mix layers into it, and the filters, Normalize and Declick then
 * rework the whole buffer in place. The mixers add to what is there and never grow the buffer, so
 * whatever runs past its end is cut off. Normalize belongs after the filters, since they change
 * the peak.
 */
#include "world/Synth.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace world::synth {

float Osc(Wave w, double phase) {
  double p = phase - std::floor(phase);
  switch (w) {
    case Wave::Sine:
      return float(std::sin(2.0 * M_PI * p));
    case Wave::Triangle:
      return float(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
    case Wave::Square:
      return p < 0.5 ? 1.0f : -1.0f;
    case Wave::Saw:
      return float(2.0 * p - 1.0);
  }
  return 0;
}

// Xorshift maps a non-zero state to another non-zero state; the constructor turns seed 0 into 1
// because zero would repeat for ever.
float Noise::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return float(state_) / 2147483648.0f - 1.0f;
}

float Envelope::At(float t, float length) const {
  if (t < 0 || t > length) return 0;
  float v;
  if (t < attack) {
    v = attack > 0 ? t / attack : 1.0f;
  } else if (exponential) {
    float k = decay > 0 ? (t - attack) / decay : 1e9f;
    // With the default attack 0.005, decay 0.1 and sustain 0, t = 0.055 gives k = 0.5 and a level
    // of e^-2.5, about 0.08.
    v = sustain + (1.0f - sustain) * std::exp(-5.0f * k);
  } else {
    float k = decay > 0 ? std::min((t - attack) / decay, 1.0f) : 1.0f;
    v = 1.0f - (1.0f - sustain) * k;
  }
  const float untilEnd = length - t;
  // The release scales whatever level is left, even in mid-decay, so the last sample nears 0
  // without a jump.
  if (release > 0 && untilEnd < release) v *= untilEnd / release;
  return v;
}

Samples Silence(float seconds) { return Samples(size_t(std::max(0.0f, seconds) * kRate) + 1, 0.0f); }

void AddTone(Samples& buf, const Tone& tone) {
  const size_t first = size_t(std::max(0.0f, tone.start) * kRate);
  const size_t count = size_t(tone.seconds * kRate);
  const double ratio = tone.f1 / std::max(tone.f0, 1.0f);
  double phase = 0;
  for (size_t i = 0; i < count && first + i < buf.size(); ++i) {
    const float t = float(i) / kRate;
    const double u = tone.seconds > 0 ? double(t) / tone.seconds : 0;
    double f = ratio == 1.0 ? double(tone.f0) : tone.f0 * std::pow(ratio, u);
    if (tone.vibratoDepth > 0) f *= std::pow(2.0, tone.vibratoDepth / 12.0 * std::sin(2.0 * M_PI * tone.vibratoHz * t));
    // Summing the phase step by step keeps the wave unbroken while f changes. A glide from 440 to
    // 880 Hz passes 622 Hz halfway, the middle in pitch.
    phase += f / kRate;
    buf[first + i] += tone.gain * tone.env.At(t, tone.seconds) * Osc(tone.wave, phase);
  }
}

void AddNoise(Samples& buf, float start, float seconds, const Envelope& env, float gain, float lowpassHz,
              float highpassHz, uint32_t seed) {
  Noise n(seed * 2654435761u + 12345u);
  const size_t first = size_t(std::max(0.0f, start) * kRate);
  const size_t count = size_t(seconds * kRate);
  // A coefficient of 1 makes lp equal its input, which is how 0 Hz switches the low-pass off.
  const float lpA = lowpassHz > 0 ? 1.0f - std::exp(-2.0f * float(M_PI) * lowpassHz / kRate) : 1.0f;
  const float hpA = highpassHz > 0 ? std::exp(-2.0f * float(M_PI) * highpassHz / kRate) : 0.0f;
  float lp = 0, hpPrevIn = 0, hpOut = 0;
  for (size_t i = 0; i < count && first + i < buf.size(); ++i) {
    float x = n.Next();
    lp += lpA * (x - lp);
    x = lp;
    if (highpassHz > 0) {
      hpOut = hpA * (hpOut + x - hpPrevIn);
      hpPrevIn = x;
      x = hpOut;
    }
    buf[first + i] += gain * env.At(float(i) / kRate, seconds) * x;
  }
}

void LowPass(Samples& buf, float cutoffHz) {
  const float a = 1.0f - std::exp(-2.0f * float(M_PI) * cutoffHz / kRate);
  float y = 0;
  for (float& s : buf) {
    y += a * (s - y);
    s = y;
  }
}

void HighPass(Samples& buf, float cutoffHz) {
  const float a = std::exp(-2.0f * float(M_PI) * cutoffHz / kRate);
  float prevIn = 0, out = 0;
  for (float& s : buf) {
    out = a * (out + s - prevIn);
    prevIn = s;
    s = out;
  }
}

void Normalize(Samples& buf, float peak) {
  float m = 0;
  for (float s : buf) m = std::max(m, std::fabs(s));
  // A silent buffer stays as it is, which avoids dividing by zero.
  if (m <= 1e-9f) return;
  const float k = peak / m;
  for (float& s : buf) s *= k;
}

void Declick(Samples& buf, float seconds) {
  // Half the buffer at most, so the two fades never overlap; 0.003 s is 132 samples.
  const size_t n = std::min(buf.size() / 2, size_t(seconds * kRate));
  for (size_t i = 0; i < n; ++i) {
    const float k = float(i) / float(n);
    buf[i] *= k;
    buf[buf.size() - 1 - i] *= k;
  }
}

float NoteHz(int midi) { return 440.0f * std::pow(2.0f, float(midi - 69) / 12.0f); }

hb::ClipPtr MakeClip(std::string name, Samples samples) {
  auto clip = std::make_shared<hb::AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = kRate;
  clip->samples = std::move(samples);
  return clip;
}

hb::ClipPtr DeferredClip(std::string name, Samples (*make)()) {
  return hb::AudioClip::Deferred(std::move(name), kRate, make);
}

}  // namespace world::synth
