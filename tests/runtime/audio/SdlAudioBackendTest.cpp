/*
 * Checks the SDL mixer backend directly, then through the engine's audio system. Direct tests open
 * a backend and follow the voice ids that Play returns into IsPlaying and Stop. Engine tests
 * install a backend with SetBackend and drive an AudioSource. The driver is picked by a
 * process-wide environment variable, so it has to be set before a backend opens.
 */
#include "platform/audio/sdl/SdlAudioBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

using namespace hb;

namespace {

// Builds a quiet sine clip in memory; 5 seconds at 22050 Hz gives 110250 samples.
ClipPtr Tone(const std::string& name, float seconds, int rate = 22050) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->sampleRate = rate;
  for (int i = 0; i < int(seconds * float(rate)); ++i) c->samples.push_back(0.3f * std::sin(float(i) * 0.05f));
  return c;
}

// SDL's dummy driver: a real mixer without a sound card.
struct DummyDriver {
  DummyDriver() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  ~DummyDriver() { unsetenv("SDL_AUDIODRIVER"); }
};

}  // namespace

TEST(SdlAudio, VolumeMapsToTheMixerRange) {
  // Volume is clamped to 0..1 and scaled by 128 with the fraction dropped: 0.05 gives 6.4, so 6.
  // NaN counts as silence.
  const std::pair<float, int> cases[] = {{0, 0}, {1, 128}, {0.5f, 64}, {0.05f, 6}, {-1, 0}, {2, 128}, {NAN, 0}};
  for (auto [v, mix] : cases) EXPECT_EQ(MixVolume(v), mix) << v;
}

TEST(SdlAudio, VoicesOverlapAndStopOnTheirOwn) {
  DummyDriver driver;
  auto backend = MakeSdlAudioBackend();
  ASSERT_TRUE(backend->Open()) << backend->lastError();
  // Long enough that no voice should run out while the checks below are made.
  auto clip = Tone("money", 5.0f);
  // More overlapping one-shots than the first channel allocation holds.
  std::vector<int> voices;
  for (int i = 0; i < 40; ++i) voices.push_back(backend->Play(clip, 0.5f, false));
  for (int v : voices) {
    ASSERT_GE(v, 0);
    EXPECT_TRUE(backend->IsPlaying(v));
  }
  // std::unique only catches neighbouring duplicates, so the ids are sorted first.
  std::sort(voices.begin(), voices.end());
  EXPECT_EQ(std::unique(voices.begin(), voices.end()), voices.end());

  backend->Stop(voices[3]);
  EXPECT_FALSE(backend->IsPlaying(voices[3]));
  EXPECT_TRUE(backend->IsPlaying(voices[4]));

  // The stopped voice's channel is reused; the old id must not read as playing.
  int again = backend->Play(clip, 1.0f, true);
  ASSERT_GE(again, 0);
  EXPECT_NE(again, voices[3]);
  EXPECT_FALSE(backend->IsPlaying(voices[3]));
  backend->Stop(voices[3]);  // a stale stop leaves the new voice alone
  EXPECT_TRUE(backend->IsPlaying(again));

  // A null clip and one without samples both give -1 instead of a voice id.
  EXPECT_EQ(backend->Play(nullptr, 1, false), -1);
  auto empty = std::make_shared<AudioClip>();
  EXPECT_EQ(backend->Play(empty, 1, false), -1);
}

TEST(SdlAudio, SourcesPlayThroughTheInstalledBackend) {
  DummyDriver driver;
  Engine e;
  auto& audio = e.System<AudioSystem>();
  audio.SetBackend(MakeSdlAudioBackend());
  // A null silent() means the real backend opened and no fallback took its place.
  ASSERT_EQ(audio.silent(), nullptr);
  auto* s = e.CreateObject("music")->AddComponent<AudioSource>();
  s->clip = Tone("music", 2.0f);
  s->loop = true;
  s->volume = 0.05f;
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  e.Frame(1.0 / 60);
  s->object()->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
}

TEST(SdlAudio, NoDeviceFallsBackToSilentWithOneWarning) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::vector<std::string> warnings;
  int hook = Log::AddHook([&](LogLevel l, std::string_view t) {
    if (l == LogLevel::Warning) warnings.emplace_back(t);
  });
  Engine e;
  auto& audio = e.System<AudioSystem>();
  audio.SetBackend(MakeSdlAudioBackend());
  // The second failed install must not warn again, hence the count of one below.
  audio.SetBackend(MakeSdlAudioBackend());
  // The hook captures the local list by reference, so it is removed before that list goes away.
  Log::RemoveHook(hook);
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(warnings.size(), 1u);
  ASSERT_NE(audio.silent(), nullptr);
  auto* s = e.CreateObject("sfx")->AddComponent<AudioSource>();
  s->clip = Tone("coin", 0.2f);
  s->Play();
  // Even without a device, a started source still reports that it is playing.
  EXPECT_TRUE(s->isPlaying());
}
