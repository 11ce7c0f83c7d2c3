// The synthesised clips: every slot filled with a sound of the right shape.
// Set HB_SOUND_DIR to a folder to also get each clip as a WAV file there
// (then, for example, `sox slot05_Coins.wav -n stat`).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "world/Sections.h"
#include "world/Sounds.h"
#include "world/Synth.h"

namespace {

struct Shape {
  float peak = 0, rms = 0;
  float attackEnd = 0;  // first time the level reaches half the peak
  float lastSound = 0;  // last time it is above 1 % of the peak
};

Shape Measure(const hb::AudioClip& c) {
  Shape s;
  double sum = 0;
  for (float x : c.Samples()) {
    s.peak = std::max(s.peak, std::fabs(x));
    sum += double(x) * x;
  }
  s.rms = float(std::sqrt(sum / double(c.Samples().size())));
  bool found = false;
  for (size_t i = 0; i < c.Samples().size(); ++i) {
    float a = std::fabs(c.Samples()[i]);
    if (!found && a >= s.peak * 0.5f) {
      s.attackEnd = float(i) / c.sampleRate;
      found = true;
    }
    if (a > s.peak * 0.01f) s.lastSound = float(i) / c.sampleRate;
  }
  return s;
}

// Zero crossings per second over a window: a rough pitch / brightness gauge.
float Crossings(const hb::AudioClip& c, float from, float to) {
  size_t a = size_t(from * c.sampleRate), b = std::min(c.Samples().size(), size_t(to * c.sampleRate));
  int n = 0;
  for (size_t i = a + 1; i < b; ++i) n += (c.Samples()[i - 1] < 0) != (c.Samples()[i] < 0);
  return float(n) / (to - from);
}

void WriteWav(const std::string& path, const hb::AudioClip& c) {
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t bytes = uint32_t(c.Samples().size() * 2);
  f.write("RIFF", 4);
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(uint32_t(c.sampleRate));
  u32(uint32_t(c.sampleRate * 2));
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  for (float x : c.Samples()) u16(uint16_t(int16_t(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767))));
}

TEST(SoundsTest, EverySlotHoldsAShortCleanClip) {
  const auto& slots = world::SoundSlots();
  ASSERT_EQ(slots.size(), size_t(world::kSoundSlotCount));
  std::set<std::string> names;
  for (size_t i = 0; i < slots.size(); ++i) {
    ASSERT_TRUE(slots[i]) << "slot " << i;
    const hb::AudioClip& c = *slots[i];
    names.insert(c.name);
    Shape s = Measure(c);
    EXPECT_EQ(c.sampleRate, world::synth::kRate);
    EXPECT_GT(s.peak, 0.4f) << c.name;
    EXPECT_LE(s.peak, 0.9f) << c.name;  // headroom, never clipping
    // Emitters are removed after 2 s, so nothing may ring longer.
    EXPECT_LT(c.length(), 2.0f) << c.name;
    EXPECT_LT(std::fabs(c.Samples().front()), 1e-3f) << c.name;
    EXPECT_LT(std::fabs(c.Samples().back()), 1e-3f) << c.name;
    for (float x : c.Samples()) ASSERT_TRUE(std::isfinite(x)) << c.name;
  }
  EXPECT_EQ(names.size(), slots.size());  // every slot its own sound
  // Same sound every run.
  EXPECT_EQ(world::SoundSlots()[5].get(), slots[5].get());
}

TEST(SoundsTest, ClipsSoundLikeTheirRows) {
  const auto& s = world::SoundSlots();
  auto len = [&](int i) { return s[size_t(i)]->length(); };
  // Clicks, pops and the slap are short and hit at once.
  for (int i : {0, 4, 7, 8, 12}) {
    EXPECT_LT(len(i), 0.2f) << s[size_t(i)]->name;
    EXPECT_LT(Measure(*s[size_t(i)]).attackEnd, 0.02f) << s[size_t(i)]->name;
  }
  // The pick-up pop rises, the drop pop falls.
  EXPECT_LT(Crossings(*s[7], 0.0f, 0.02f), Crossings(*s[7], 0.03f, 0.06f));
  EXPECT_GT(Crossings(*s[8], 0.0f, 0.02f), Crossings(*s[8], 0.03f, 0.06f));
  // Two chimes: the second, higher one, starts at 0.14 s.
  EXPECT_LT(Crossings(*s[1], 0.02f, 0.12f), Crossings(*s[1], 0.16f, 0.3f));
  // The fanfare holds its last chord for most of a second; the car needs almost the whole 2 s.
  EXPECT_GT(Measure(*s[2]).lastSound, 1.0f);
  EXPECT_GT(Measure(*s[11]).lastSound, 1.7f);
  // The plant thud is low, the coins and the sparkle are bright.
  EXPECT_LT(Crossings(*s[6], 0.0f, 0.1f), 400);
  EXPECT_GT(Crossings(*s[5], 0.0f, 0.1f), 3000);
  EXPECT_GT(Crossings(*s[9], 0.0f, 0.15f), 1500);
}

TEST(SoundsTest, MusicLoopsWithoutASeam) {
  hb::ClipPtr m = world::MusicLoop();
  ASSERT_TRUE(m);
  EXPECT_NEAR(m->length(), 16.0f, 0.01f);
  Shape s = Measure(*m);
  EXPECT_GT(s.rms, 0.08f);  // it plays all the way through
  EXPECT_LE(s.peak, 0.9f);
  // The end runs into the start: no jump larger than a normal step between samples.
  float maxStep = 0;
  for (size_t i = 1; i < m->Samples().size(); ++i)
    maxStep = std::max(maxStep, std::fabs(m->Samples()[i] - m->Samples()[i - 1]));
  EXPECT_LE(std::fabs(m->Samples().front() - m->Samples().back()), maxStep + 1e-6f);
}

TEST(SoundsTest, WritesWavFilesWhenAsked) {
  const char* dir = std::getenv("HB_SOUND_DIR");
  if (!dir) GTEST_SKIP() << "set HB_SOUND_DIR to write the clips as WAV files";
  const auto& slots = world::SoundSlots();
  for (size_t i = 0; i < slots.size(); ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/slot%02zu_%s.wav", i, slots[i]->name.c_str());
    WriteWav(dir + std::string(name), *slots[i]);
  }
  WriteWav(dir + std::string("/music.wav"), *world::MusicLoop());
}

}  // namespace

// Synthesis waits for the first play: a silent run starts without it.
TEST(SoundsTest, TheGameSceneStartsWithoutSynthesisingAnything) {
  // The clips are shared by the process, and the other tests make them: this
  // one needs a process of its own, as ctest gives every test.
  if (::testing::UnitTest::GetInstance()->test_to_run_count() > 1) GTEST_SKIP() << "run it on its own";
  hb::Engine e;
  // Without a device nothing is made ahead either.
  EXPECT_FALSE(world::PrepareSoundsInBackground(e.System<hb::AudioSystem>()));
  world::RegisterScenes(e);
  e.LoadScene("Haybrook");
  for (int i = 0; i < 3; ++i) e.Frame(1.0 / 60);
  for (const hb::ClipPtr& c : world::SoundSlots()) EXPECT_FALSE(c->ready()) << c->name;
  EXPECT_FALSE(world::MusicLoop()->ready()) << "looping music is never measured, so never made";
  // Nor the voices the scene's sources hold (the animals', the car's).
  int held = 0;
  for (hb::AudioSource* s : e.FindAll<hb::AudioSource>())
    if (s->clip) {
      ++held;
      EXPECT_FALSE(s->clip->ready()) << s->clip->name;
    }
  EXPECT_GT(held, 0);
  // Asked for, a clip is made then and there.
  EXPECT_GT(world::SoundSlots()[5]->length(), 0.1f);
  EXPECT_TRUE(world::SoundSlots()[5]->ready());
}

namespace {
// A sound card that takes every play.
struct OpenBackend : hb::AudioBackend {
  bool Open() override { return true; }
  int Play(const hb::ClipPtr&, float, bool) override { return 1; }
  void SetVolume(int, float) override {}
  void Stop(int) override {}
  bool IsPlaying(int) const override { return false; }
};
}  // namespace

// With a device the clips are made on a worker before they are first played.
TEST(SoundsTest, ADeviceHasTheClipsMadeAhead) {
  if (::testing::UnitTest::GetInstance()->test_to_run_count() > 1) GTEST_SKIP() << "run it on its own";
  hb::Engine e;
  e.System<hb::AudioSystem>().SetBackend(std::make_unique<OpenBackend>());
  ASSERT_TRUE(world::PrepareSoundsInBackground(e.System<hb::AudioSystem>()));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!world::SectorTick()->ready() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(world::MusicLoop()->ready());
  for (const hb::ClipPtr& c : world::SoundSlots()) EXPECT_TRUE(c->ready()) << c->name;
}
