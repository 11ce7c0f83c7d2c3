#pragma once
// A small synthesiser for the game's sounds: oscillators, a seeded noise
// source, envelopes and a few filters, all writing into mono float buffers.
// Everything is deterministic, so a clip is the same on every run.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace world::synth {

constexpr int kRate = 44100;

enum class Wave { Sine, Triangle, Square, Saw };

// One cycle of a waveform at `phase` (in cycles; only the fraction counts), in −1..1.
float Osc(Wave w, double phase);

// White noise from a fixed seed (xorshift), independent of the game's Random.
class Noise {
 public:
  explicit Noise(uint32_t seed = 0x9E3779B9u) : state_(seed ? seed : 1u) {}
  float Next();  // −1..1

 private:
  uint32_t state_;
};

// Attack, decay to `sustain`, hold, release to 0 over the last `release` s.
// With sustain 0 and an exponential decay it is a percussive envelope.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.1f;
  float sustain = 0.0f;
  float release = 0.02f;
  bool exponential = true;  // the decay falls like a struck string (e^-5 at `decay`)
  float At(float t, float length) const;
};

// A tone from `start` s lasting `seconds`, its pitch gliding exponentially
// from f0 to f1 Hz, optionally with vibrato (depth in semitones).
struct Tone {
  float start = 0;
  float seconds = 0.2f;
  float f0 = 440, f1 = 440;
  Wave wave = Wave::Sine;
  Envelope env;
  float gain = 0.5f;
  float vibratoHz = 0, vibratoDepth = 0;
};

using Samples = std::vector<float>;

// Buffer long enough for `seconds`.
Samples Silence(float seconds);
void AddTone(Samples& buf, const Tone& tone);
// Noise burst from `start`, shaped by `env`, through a one-pole low-pass at
// `lowpassHz` (0 = none) and a high-pass at `highpassHz` (0 = none).
void AddNoise(Samples& buf, float start, float seconds, const Envelope& env, float gain, float lowpassHz,
              float highpassHz, uint32_t seed = 1);
void LowPass(Samples& buf, float cutoffHz);
void HighPass(Samples& buf, float cutoffHz);
// Scales so the loudest sample is `peak`.
void Normalize(Samples& buf, float peak);
// A short fade at both ends so a clip never starts or stops with a click.
void Declick(Samples& buf, float seconds = 0.003f);

// Frequency of a MIDI note (69 = A4 = 440 Hz).
float NoteHz(int midi);

hb::ClipPtr MakeClip(std::string name, Samples samples);
// A clip synthesised by `make` the first time it is needed.
hb::ClipPtr DeferredClip(std::string name, Samples (*make)());

}  // namespace world::synth
