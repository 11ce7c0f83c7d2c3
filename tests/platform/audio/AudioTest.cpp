#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"

using namespace hb;

namespace {

ClipPtr MakeClip(const std::string& name, float seconds, int rate = 1000) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->sampleRate = rate;
  c->samples.assign(size_t(seconds * float(rate)), 0.25f);
  return c;
}

struct AudioFixture : ::testing::Test {
  Engine e;
  AudioSystem& audio = e.System<AudioSystem>();
  SilentAudioBackend& silent = *audio.silent();

  AudioSource* Source(ClipPtr clip, float volume = 1, bool loop = false) {
    auto* s = e.CreateObject("src")->AddComponent<AudioSource>();
    s->clip = std::move(clip);
    s->volume = volume;
    s->loop = loop;
    return s;
  }
};

// A backend whose device never opens.
struct NoDevice : AudioBackend {
  bool Open() override { return false; }
  int Play(const ClipPtr&, float, bool) override { return 7; }
  void SetVolume(int, float) override {}
  void Stop(int) override {}
  bool IsPlaying(int) const override { return true; }
  std::string lastError() const override { return "no such device"; }
};

}  // namespace

TEST_F(AudioFixture, PlayIsRecordedWithClipVolumeAndTime) {
  e.RunFor(0.5);
  auto* s = Source(MakeClip("coin", 0.2f), 0.5f);
  s->Play();
  ASSERT_EQ(silent.played.size(), 1u);
  EXPECT_EQ(silent.played[0].clip, "coin");
  EXPECT_FLOAT_EQ(silent.played[0].volume, 0.5f);
  EXPECT_NEAR(silent.played[0].at, e.time().unscaledTime, 1e-9);
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioFixture, VoiceEndsAfterTheClipLengthOnUnscaledTime) {
  auto* s = Source(MakeClip("step", 0.5f));
  e.Frame(1.0 / 60);
  s->Play();
  e.time().timeScale = 0;  // a paused game still lets sounds finish
  int frames = 0;
  while (s->isPlaying() && frames < 100) {
    e.Frame(1.0 / 60);
    ++frames;
  }
  EXPECT_EQ(frames, 30);
  EXPECT_EQ(silent.playingCount(), 0u);
}

TEST_F(AudioFixture, LoopingPlaysUntilStoppedAndStopEndsIt) {
  auto* music = Source(MakeClip("music", 0.1f), 0.05f, true);
  music->Play();
  e.RunFor(2.0);
  EXPECT_TRUE(music->isPlaying());
  music->Stop();
  EXPECT_FALSE(music->isPlaying());
}

TEST_F(AudioFixture, PlayAgainCutsOffTheSourcesEarlierVoice) {
  auto* s = Source(MakeClip("a", 1.0f));
  s->Play();
  int first = s->voice;
  s->clip = MakeClip("b", 1.0f);
  s->Play();
  EXPECT_FALSE(silent.IsPlaying(first));
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(silent.playingCount(), 1u);
  ASSERT_EQ(silent.played.size(), 2u);
  EXPECT_EQ(silent.played[1].clip, "b");
}

TEST_F(AudioFixture, StaleVoiceIdDoesNotReadAsAnotherSourcesSound) {
  auto* a = Source(MakeClip("short", 0.1f));
  auto* b = Source(MakeClip("long", 5.0f));
  a->Play();
  e.RunFor(0.5);
  EXPECT_FALSE(a->isPlaying());
  b->Play();  // reuses the slot a had
  EXPECT_TRUE(b->isPlaying());
  EXPECT_FALSE(a->isPlaying());
  a->Stop();  // must not silence b
  EXPECT_TRUE(b->isPlaying());
}

TEST_F(AudioFixture, OverlappingEmittersAndDestroyStopsThem) {
  // Ten one-shot emitters at once, each removed after 2 s: a 3 s clip is cut off.
  auto clip = MakeClip("money", 3.0f);
  std::vector<Ref<AudioSource>> emitters;
  for (int i = 0; i < 10; ++i) {
    auto* o = e.CreateObject("money");
    auto* s = o->AddComponent<AudioSource>();
    s->clip = clip;
    s->volume = 0.5f;
    s->Play();
    e.Destroy(o, 2.0f);
    emitters.emplace_back(s);
  }
  EXPECT_EQ(silent.playingCount(), 10u);
  e.RunFor(1.9);
  EXPECT_EQ(silent.playingCount(), 10u);
  e.RunFor(0.2);
  EXPECT_EQ(silent.playingCount(), 0u);
}

TEST_F(AudioFixture, PlayOnEnableAndDisableStops) {
  auto* o = e.CreateObject("emitter");
  o->SetActive(false);
  auto* s = o->AddComponent<AudioSource>();
  s->clip = MakeClip("plant", 1.0f);
  s->playOnEnable = true;
  EXPECT_TRUE(silent.played.empty());
  o->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  o->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioFixture, VolumeChangesReachThePlayingVoiceClamped) {
  auto* s = Source(MakeClip("music", 10.0f), 0.05f, true);
  s->Play();
  s->volume = 0;  // written directly, as game code does
  e.Frame(1.0 / 60);
  EXPECT_EQ(silent.FindVoice(s->voice)->volume, 0.0f);
  s->SetVolume(3.0f);
  EXPECT_EQ(silent.FindVoice(s->voice)->volume, 1.0f);
}

TEST_F(AudioFixture, MissingClipOrInactiveSourceDoesNothing) {
  auto* s = Source(nullptr);
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  auto* inactive = Source(MakeClip("x", 1));
  inactive->object()->SetActive(false);
  inactive->Play();
  EXPECT_FALSE(inactive->isPlaying());
  EXPECT_TRUE(silent.played.empty());
}

TEST_F(AudioFixture, UnopenableDeviceWarnsOnceAndStaysSilent) {
  std::vector<std::string> warnings;
  int hook = Log::AddHook([&](LogLevel l, std::string_view t) {
    if (l == LogLevel::Warning) warnings.emplace_back(t);
  });
  audio.SetBackend(std::make_unique<NoDevice>());
  audio.SetBackend(std::make_unique<NoDevice>());
  Log::RemoveHook(hook);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("no such device"), std::string::npos);
  ASSERT_NE(audio.silent(), nullptr);
  EXPECT_TRUE(audio.fellBackToSilent());
  auto* s = Source(MakeClip("coin", 0.2f));
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(audio.silent()->played.size(), 1u);
}

TEST(AudioClipTest, DeferredClipIsMadeOnceOnFirstUseFromAnyThread) {
  std::atomic<int> made{0};
  auto clip = AudioClip::Deferred("later", 1000, [&made] {
    ++made;
    return std::vector<float>(500, 0.5f);
  });
  EXPECT_FALSE(clip->ready());
  EXPECT_EQ(made.load(), 0) << "nothing is made until someone asks";
  std::vector<std::thread> askers;
  for (int i = 0; i < 4; ++i) askers.emplace_back([&] { EXPECT_EQ(clip->Samples().size(), 500u); });
  for (auto& t : askers) t.join();
  EXPECT_EQ(made.load(), 1);
  EXPECT_TRUE(clip->ready());
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
}
