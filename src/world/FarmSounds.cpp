#include "world/FarmSounds.h"

#include "world/Synth.h"

namespace world {
namespace {

using namespace synth;

Envelope Swell(float attack, float release) {
  Envelope e;
  e.attack = attack;
  e.decay = 0.2f;
  e.sustain = 0.8f;
  e.release = release;
  e.exponential = false;
  return e;
}

Envelope Peck(float decay) {
  Envelope e;
  e.attack = 0.003f;
  e.decay = decay;
  e.sustain = 0;
  e.release = 0.01f;
  return e;
}

// Both voices open with a breath of silence: an animal the player stands at
// restarts its voice on every physics step, which then stays quiet instead of
// buzzing, and the voice is heard in full once the player moves on.
constexpr float kLeadIn = 0.06f;

// A low voice that rises a little and sinks at the end; a saw through a
// low-pass gives the throaty colour, a second voice a fifth up the nasal one.
Samples Moo() {
  Samples b = Silence(1.1f + kLeadIn);
  AddTone(b, {kLeadIn, 1.05f, 118, 96, Wave::Saw, Swell(0.18f, 0.35f), 0.5f, 5.0f, 0.15f});
  AddTone(b, {kLeadIn + 0.05f, 0.95f, 177, 140, Wave::Saw, Swell(0.2f, 0.3f), 0.18f, 5.0f, 0.15f});
  AddTone(b, {kLeadIn, 1.05f, 59, 48, Wave::Sine, Swell(0.2f, 0.35f), 0.35f});
  AddNoise(b, kLeadIn, 1.0f, Swell(0.2f, 0.3f), 0.04f, 900, 200, 41);  // breath
  LowPass(b, 1400);
  Normalize(b, 0.8f);
  Declick(b);
  return b;
}

// Three quick clucks, the last one lifted.
Samples Cluck() {
  Samples b = Silence(0.6f + kLeadIn);
  const float starts[3] = {kLeadIn, kLeadIn + 0.14f, kLeadIn + 0.3f};
  const float pitch[3] = {620, 560, 760};
  for (int i = 0; i < 3; ++i) {
    AddTone(b, {starts[i], 0.09f, pitch[i] * 1.3f, pitch[i], Wave::Square, Peck(0.07f), 0.3f});
    AddTone(b, {starts[i], 0.08f, pitch[i] * 2.1f, pitch[i] * 1.8f, Wave::Sine, Peck(0.05f), 0.2f});
    AddNoise(b, starts[i], 0.03f, Peck(0.02f), 0.2f, 4000, 800, 50 + uint32_t(i));
  }
  LowPass(b, 3500);
  Normalize(b, 0.7f);
  Declick(b);
  return b;
}

}  // namespace

// Made when first played (or its length first asked): a window without a
// sound device, or a run that never goes near the animals, never makes them.
hb::ClipPtr MooClip() {
  static hb::ClipPtr c = DeferredClip("Moo", Moo);
  return c;
}

hb::ClipPtr CluckClip() {
  static hb::ClipPtr c = DeferredClip("Cluck", Cluck);
  return c;
}

}  // namespace world
