/*
 * Builds sound effects and a music loop as sample buffers mixed from tones and noise, with no
 * recorded audio. A recipe starts from silence of a fixed length, adds layers at given start
 * times, sets the final level and returns the buffer. The accessors wrap the recipes in deferred
 * clips held in function statics, so callers share one clip per sound. PrepareSoundsInBackground
 * walks those same clips on one worker thread to have their samples made ahead of the first play.
 */
#include "world/Sounds.h"

#include <cmath>
#include <thread>

#include "world/Synth.h"

namespace world {
namespace {

using namespace synth;

// Shapes a struck sound: the level held after the decay is zero, so a layer fades by itself
// however long its tone is. Horn puts 0.75 in that place to keep sounding.
Envelope Perc(float attack, float decay, float release = 0.01f) { return {attack, decay, 0.0f, release, true}; }

// A bell-like ping: a sine with two soft, slightly detuned overtones.
void Ping(Samples& b, float start, float hz, float decay, float gain) {
  // The tone runs 1.6 times its decay to leave room for the fade: a decay of 0.45 s gives 0.72 s
  // of sound.
  AddTone(b, {start, decay * 1.6f, hz, hz, Wave::Sine, Perc(0.002f, decay), gain});
  AddTone(b, {start, decay, hz * 2.0f, hz * 2.0f, Wave::Sine, Perc(0.002f, decay * 0.6f), gain * 0.35f});
  // Slightly off a whole multiple, so this partial drifts against the fundamental: at 660 Hz it
  // sounds at 1986.6 Hz, not 1980.
  AddTone(b, {start, decay * 0.7f, hz * 3.01f, hz * 3.01f, Wave::Sine, Perc(0.001f, decay * 0.35f), gain * 0.15f});
}

// Takes the buffer by value so that recipes can move theirs in without a copy. Normalising comes
// last, so peak decides the loudness and the gains inside a recipe only set the balance between
// its layers.
Samples Finish(Samples b, float peak) {
  Declick(b);
  Normalize(b, peak);
  return b;
}

Samples ButtonUpgrade() {
  Samples b = Silence(0.16f);
  AddNoise(b, 0, 0.006f, Perc(0.0005f, 0.004f), 0.5f, 0, 2500, 3);
  AddTone(b, {0.004f, 0.12f, 660, 1180, Wave::Sine, Perc(0.003f, 0.09f), 0.7f});
  // Starts and ends an octave above the sine, which brightens the blip without adding a second
  // pitch.
  AddTone(b, {0.004f, 0.10f, 1320, 2360, Wave::Triangle, Perc(0.003f, 0.05f), 0.15f});
  return Finish(std::move(b), 0.7f);
}

Samples UnlockChime() {
  Samples b = Silence(1.0f);
  Ping(b, 0.0f, NoteHz(76), 0.45f, 0.6f);   // E5
  Ping(b, 0.14f, NoteHz(83), 0.55f, 0.6f);  // B5, a fifth up
  return Finish(std::move(b), 0.75f);
}

// Brass-ish: saw and square under a low-pass, with a gentle swell.
void Horn(Samples& b, float start, float seconds, int midi, float gain, bool vibrato) {
  Envelope env{0.02f, 0.08f, 0.75f, 0.08f, false};
  float hz = NoteHz(midi);
  // Zero rate and zero depth leave a note without vibrato.
  AddTone(b, {start, seconds, hz, hz, Wave::Saw, env, gain, vibrato ? 5.5f : 0.0f, vibrato ? 0.12f : 0.0f});
  AddTone(b, {start, seconds, hz * 0.5f, hz * 0.5f, Wave::Square, env, gain * 0.25f});
}

Samples LevelFanfare() {
  Samples b = Silence(1.35f);
  const int run[] = {67, 72, 76, 79};  // G4 C5 E5 G5
  // Notes start 0.11 s apart and last 0.1 s, so the fourth ends at 0.43 s, just before the held
  // chord enters at 0.46 s.
  for (int i = 0; i < 4; ++i) Horn(b, 0.11f * float(i), 0.1f, run[i], 0.35f, false);
  for (int midi : {72, 76, 79, 84}) Horn(b, 0.46f, 0.85f, midi, 0.22f, true);  // C major, held
  // Filters the horns only: the shimmer is added afterwards, or this would take away the high end
  // it consists of.
  LowPass(b, 3200);
  AddNoise(b, 0.46f, 0.5f, Perc(0.005f, 0.4f), 0.05f, 0, 6000, 9);  // a cymbal's shimmer
  return Finish(std::move(b), 0.8f);
}

Samples Whoosh() {
  Samples b = Silence(0.4f);
  AddNoise(b, 0, 0.38f, {0.16f, 0.2f, 0.0f, 0.05f, false}, 0.8f, 1400, 250, 4);
  return Finish(std::move(b), 0.5f);
}

Samples ButtonClick() {
  Samples b = Silence(0.06f);
  AddNoise(b, 0, 0.008f, Perc(0.0005f, 0.005f), 0.4f, 5000, 800, 5);
  AddTone(b, {0, 0.04f, 1400, 800, Wave::Sine, Perc(0.001f, 0.025f), 0.6f});
  return Finish(std::move(b), 0.55f);
}

Samples Coins() {
  Samples b = Silence(0.45f);
  // Uneven gaps, 55 ms and then 70 ms, keep the three hits from sounding like a steady rhythm.
  const float starts[] = {0.0f, 0.055f, 0.125f};
  const float bases[] = {2093.0f, 2489.0f, 2217.0f};
  for (int i = 0; i < 3; ++i) {
    const float f = bases[i];
    AddTone(b, {starts[i], 0.28f, f, f, Wave::Sine, Perc(0.001f, 0.16f), 0.5f});
    // The ratios 1.41 and 2.13 are not whole multiples, which makes the hit ring like metal
    // instead of a musical note. The higher a partial lies, the shorter it lasts.
    AddTone(b, {starts[i], 0.2f, f * 1.41f, f * 1.41f, Wave::Sine, Perc(0.001f, 0.1f), 0.3f});
    AddTone(b, {starts[i], 0.14f, f * 2.13f, f * 2.13f, Wave::Sine, Perc(0.001f, 0.06f), 0.2f});
    AddNoise(b, starts[i], 0.01f, Perc(0.0005f, 0.006f), 0.3f, 0, 5000, 10 + uint32_t(i));
  }
  return Finish(std::move(b), 0.7f);
}

Samples PlantThud() {
  Samples b = Silence(0.25f);
  AddTone(b, {0, 0.22f, 150, 55, Wave::Sine, Perc(0.002f, 0.14f), 0.9f});
  AddNoise(b, 0, 0.1f, Perc(0.001f, 0.06f), 0.45f, 500, 0, 6);  // the soil
  return Finish(std::move(b), 0.8f);
}

Samples PickUpPop() {
  Samples b = Silence(0.09f);
  AddTone(b, {0, 0.08f, 380, 950, Wave::Sine, Perc(0.002f, 0.06f), 0.8f});
  AddNoise(b, 0, 0.004f, Perc(0.0005f, 0.003f), 0.25f, 0, 3000, 7);
  return Finish(std::move(b), 0.6f);
}

Samples DropPop() {
  Samples b = Silence(0.1f);
  AddTone(b, {0, 0.09f, 760, 290, Wave::Sine, Perc(0.002f, 0.07f), 0.8f});
  AddNoise(b, 0, 0.004f, Perc(0.0005f, 0.003f), 0.25f, 0, 3000, 8);
  return Finish(std::move(b), 0.6f);
}

Samples ExpSparkle() {
  Samples b = Silence(0.6f);
  const int notes[] = {84, 88, 91, 96};  // C6 E6 G6 C7
  // Pings start 45 ms apart but ring for 0.35 s (1.6 times 0.22), so the four notes overlap into
  // one shimmer.
  for (int i = 0; i < 4; ++i) Ping(b, 0.045f * float(i), NoteHz(notes[i]), 0.22f, 0.4f);
  AddNoise(b, 0, 0.4f, {0.05f, 0.3f, 0.0f, 0.05f, true}, 0.06f, 0, 7000, 11);
  return Finish(std::move(b), 0.6f);
}

Samples WheelTick() {
  Samples b = Silence(1.95f);
  float t = 0, gap = 0.05f;
  uint32_t seed = 20;
  // Each gap is 9% longer than the last, from 0.05 s to about 0.2 s, which gives 18 ticks with the
  // last near 1.85 s. The limit stays below the buffer's 1.95 s so that the last tick fits. Each
  // tick takes a new seed so that its noise differs.
  while (t < 1.85f) {
    AddNoise(b, t, 0.008f, Perc(0.0003f, 0.004f), 0.5f, 0, 3000, seed++);
    AddTone(b, {t, 0.015f, 2600, 2300, Wave::Sine, Perc(0.0005f, 0.008f), 0.35f});
    t += gap;
    gap *= 1.09f;  // the wheel slows down
  }
  return Finish(std::move(b), 0.55f);
}

Samples CarStart() {
  Samples b = Silence(1.95f);
  // The door shuts: a dull thump and the latch.
  AddNoise(b, 0, 0.14f, Perc(0.001f, 0.08f), 0.7f, 600, 0, 30);
  AddTone(b, {0, 0.14f, 95, 50, Wave::Sine, Perc(0.002f, 0.09f), 0.7f});
  AddNoise(b, 0.07f, 0.015f, Perc(0.0005f, 0.008f), 0.35f, 0, 2500, 31);
  // The starter cranks a few times.
  for (int i = 0; i < 5; ++i) {
    // Cranks start at 0.4 s and every 0.11 s after; the fifth ends at 0.93 s, just before the
    // engine enters at 0.95 s.
    float s = 0.4f + 0.11f * float(i);
    AddNoise(b, s, 0.09f, {0.01f, 0.06f, 0.0f, 0.02f, true}, 0.35f, 900, 80, 40 + uint32_t(i));
    AddTone(b, {s, 0.09f, 70, 60, Wave::Square, Perc(0.005f, 0.06f), 0.12f});
  }
  // The engine catches, revs and settles into an idle that pulses with its firing.
  const size_t from = size_t(0.95f * kRate), to = b.size();
  // Counted in cycles and summed sample by sample, because the pitch keeps changing: computing it
  // as pitch times time would make the wave jump.
  double phase = 0;
  for (size_t i = from; i < to; ++i) {
    float t = float(i - from) / kRate;
    // Climbs from 45 to 105 Hz in the first 0.25 s, falls to 55 Hz over the next 0.3 s and stays
    // there, since min stops the fall.
    float hz = t < 0.25f ? 45.0f + 60.0f * (t / 0.25f) : 105.0f - 50.0f * std::min(1.0f, (t - 0.25f) / 0.3f);
    phase += hz / kRate;
    // Swings the loudness between 0.2 and 1 at half the engine's pitch, so the pulse slows down
    // together with the revs.
    float firing = 0.6f + 0.4f * Osc(Wave::Sine, phase * 0.5);
    // The 30 ms ramp lets the engine in without a click.
    float amp = std::min(1.0f, t / 0.03f) * (t < 0.25f ? 1.0f : 0.7f);
    b[i] += 0.4f * amp * firing * (Osc(Wave::Saw, phase) + 0.5f * Osc(Wave::Square, phase * 0.5));
  }
  // Runs over the whole buffer, so it also darkens the door and the starter.
  LowPass(b, 1800);
  return Finish(std::move(b), 0.8f);
}

Samples Slap() {
  Samples b = Silence(0.16f);
  AddNoise(b, 0, 0.09f, Perc(0.0005f, 0.045f), 1.0f, 6000, 600, 50);
  AddTone(b, {0, 0.06f, 200, 90, Wave::Sine, Perc(0.001f, 0.035f), 0.6f});
  return Finish(std::move(b), 0.85f);
}

// ---- music ----------------------------------------------------------------

constexpr float kBeat = 0.5f;  // 120 beats a minute
// The chord tables have one row per bar and the tune is placed by hand over 32 beats, so a change
// here needs both rewritten.
constexpr int kBars = 8;
// 8 bars of 4 beats at 0.5 s make 16 s.
constexpr float kLoop = kBars * 4 * kBeat;

struct Note {
  float beat, beats;
  int midi;
};

// Mixes bass, chords and drums bar by bar into one buffer and the tune into another, adds the two,
// then folds the extra second back so that the end runs into the start.
Samples Music() {
  // A little headroom past the loop: tails are folded back onto the start.
  Samples b = Silence(kLoop + 1.0f);
  const int roots[kBars] = {48, 43, 45, 41, 48, 43, 41, 43};  // C G Am F C G F G
  const int triads[kBars][3] = {{60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60},
                                {60, 64, 67}, {55, 59, 62}, {53, 57, 60}, {55, 59, 62}};
  for (int bar = 0; bar < kBars; ++bar) {
    const float b0 = float(bar) * 4 * kBeat;
    // Bass: root, fifth, octave, fifth.
    const int steps[4] = {0, 7, 12, 7};
    for (int i = 0; i < 4; ++i) {
      // Roots are MIDI notes, played an octave down: in the first bar 48 gives 36, 43, 48, 43.
      float hz = NoteHz(roots[bar] - 12 + steps[i]);
      AddTone(b, {b0 + i * kBeat, 0.45f, hz, hz, Wave::Triangle, Perc(0.004f, 0.35f, 0.05f), 0.5f});
    }
    // Chord stabs on the off-beats.
    for (int i = 0; i < 4; ++i)
      for (int n : triads[bar]) {
        float hz = NoteHz(n);
        AddTone(b, {b0 + (i + 0.5f) * kBeat, 0.2f, hz, hz, Wave::Triangle, Perc(0.004f, 0.16f, 0.04f), 0.12f});
      }
    // Drums: kick on 1 and 3, snare on 2 and 4, hats on every eighth.
    for (int i : {0, 2})
      AddTone(b, {b0 + i * kBeat, 0.16f, 130, 45, Wave::Sine, Perc(0.002f, 0.12f), 0.7f});
    for (int i : {1, 3}) {
      // Snare seeds run from 101 to 131 and the hats' from 200 to 263, so no two hits share the
      // same noise.
      AddNoise(b, b0 + i * kBeat, 0.13f, Perc(0.001f, 0.09f), 0.28f, 0, 1500, 100 + uint32_t(bar * 4 + i));
      AddTone(b, {b0 + i * kBeat, 0.06f, 220, 180, Wave::Sine, Perc(0.001f, 0.04f), 0.2f});
    }
    for (int i = 0; i < 8; ++i)
      AddNoise(b, b0 + i * kBeat * 0.5f, 0.03f, Perc(0.0005f, 0.02f), i % 2 ? 0.07f : 0.1f, 0, 7000,
               200 + uint32_t(bar * 8 + i));
  }
  // The tune, in beats from the start of the loop.
  static const Note kTune[] = {
      {0, .5f, 76},  {.5f, .5f, 79}, {1, .5f, 81},  {1.5f, .5f, 79}, {2, 1, 76},   {3, .5f, 72},    {3.5f, .5f, 74},
      {4, 1, 74},    {5, .5f, 71},   {5.5f, .5f, 74}, {6, 2, 79},
      {8, .5f, 72},  {8.5f, .5f, 76}, {9, .5f, 81}, {9.5f, .5f, 76}, {10, 1, 84},  {11, .5f, 81},   {11.5f, .5f, 79},
      {12, 1, 81},   {13, .5f, 77},  {13.5f, .5f, 81}, {14, 2, 84},
      {16, .5f, 76}, {16.5f, .5f, 79}, {17, .5f, 81}, {17.5f, .5f, 79}, {18, 1, 76}, {19, .5f, 72}, {19.5f, .5f, 74},
      {20, .5f, 74}, {20.5f, .5f, 79}, {21, .5f, 83}, {21.5f, .5f, 86}, {22, 1, 83}, {23, 1, 79},
      {24, .5f, 81}, {24.5f, .5f, 84}, {25, .5f, 81}, {25.5f, .5f, 77}, {26, 1, 76}, {27, 1, 74},
      {28, .5f, 74}, {28.5f, .5f, 76}, {29, .5f, 77}, {29.5f, .5f, 79}, {30, 1.5f, 83},
  };
  // The tune has its own buffer so that the low-pass softens its square wave without dulling the
  // drums.
  Samples lead = Silence(kLoop + 1.0f);
  for (const Note& n : kTune) {
    float hz = NoteHz(n.midi);
    // Held for 92% of its slot, so that repeated notes stay separate: half a beat sounds for 0.23
    // s of 0.25 s.
    float len = n.beats * kBeat * 0.92f;
    AddTone(lead, {n.beat * kBeat, len, hz, hz, Wave::Square, {0.006f, 0.25f, 0.35f, 0.05f, true}, 0.16f,
                   n.beats > 1 ? 5.0f : 0.0f, 0.1f});
    AddTone(lead, {n.beat * kBeat, len, hz * 2, hz * 2, Wave::Sine, Perc(0.004f, 0.15f, 0.05f), 0.06f});
  }
  LowPass(lead, 2600);
  for (size_t i = 0; i < b.size(); ++i) b[i] += lead[i];
  // Fold what rings past the loop's end back onto its start.
  const size_t loopLen = size_t(kLoop * kRate);
  // The tail is one second and the loop sixteen, so the target index stays inside the loop.
  for (size_t i = loopLen; i < b.size(); ++i) b[i - loopLen] += b[i];
  b.resize(loopLen);
  // Must follow the fold, which can raise the level at the start.
  Normalize(b, 0.9f);
  return b;
}

Samples SectorTickSound() {
  Samples b = Silence(0.05f);
  AddNoise(b, 0, 0.006f, Perc(0.0003f, 0.004f), 0.45f, 0, 3500, 77);
  AddTone(b, {0, 0.02f, 1900, 1500, Wave::Sine, Perc(0.0005f, 0.012f), 0.4f});
  return Finish(std::move(b), 0.5f);
}

}  // namespace

// The position in the list is the slot number, so entries must keep the order of the header's
// table and match kSoundSlotCount. The recipes are passed as functions, not called here.
const std::vector<hb::ClipPtr>& SoundSlots() {
  static const std::vector<hb::ClipPtr> slots = {
      DeferredClip("ButtonUpgrade", ButtonUpgrade),
      DeferredClip("UnlockChime", UnlockChime),
      DeferredClip("LevelFanfare", LevelFanfare),
      DeferredClip("Whoosh", Whoosh),
      DeferredClip("ButtonClick", ButtonClick),
      DeferredClip("Coins", Coins),
      DeferredClip("PlantThud", PlantThud),
      DeferredClip("PickUpPop", PickUpPop),
      DeferredClip("DropPop", DropPop),
      DeferredClip("ExpSparkle", ExpSparkle),
      DeferredClip("WheelTick", WheelTick),
      DeferredClip("CarStart", CarStart),
      DeferredClip("Slap", Slap),
  };
  return slots;
}

hb::ClipPtr SectorTick() {
  static const hb::ClipPtr clip = DeferredClip("SectorTick", SectorTickSound);
  return clip;
}

hb::ClipPtr MusicLoop() {
  static const hb::ClipPtr music = DeferredClip("MusicLoop", Music);
  return music;
}

namespace {

// Makes every clip's samples on a thread of its own, joined at exit.
struct Preparer {
  std::thread worker;
  explicit Preparer(std::vector<hb::ClipPtr> clips)
      : worker([clips = std::move(clips)] {
          // The thread owns its copies of the pointers, which keep the clips alive while it works.
          // Asking for the samples is what makes them; the result is not used.
          for (const hb::ClipPtr& c : clips) c->Samples();
        }) {}
  ~Preparer() {
    // Destroying a thread that is still joinable ends the program. The loop has no early stop, so
    // an exit during the work waits for the remaining clips.
    if (worker.joinable()) worker.join();
  }
};

}  // namespace

bool PrepareSoundsInBackground(hb::AudioSystem& audio) {
  // Returns before the static below is reached, so a later call with a device can still start the
  // worker.
  if (audio.silent()) return false;
  std::vector<hb::ClipPtr> clips = {MusicLoop()};  // the music first: it plays from the start
  for (const hb::ClipPtr& c : SoundSlots()) clips.push_back(c);
  clips.push_back(SectorTick());
  // Built on the first call that gets here; later calls drop their list and start no second
  // thread. The clips' own statics were created above, so they are destroyed after this one has
  // joined.
  static Preparer preparer(std::move(clips));
  return true;
}

}  // namespace world
