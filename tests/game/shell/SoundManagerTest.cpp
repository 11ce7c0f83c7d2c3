/*
 * Checks the volumes of the music and effects channels and the life of one-shot sounds. Make
 * builds a manager with both sources and thirteen named clips; engine frames apply the stored
 * settings, and the silent backend records voices that the tests inspect. PlaySound reuses the
 * single effects source, so a new clip replaces the old, while CreateSound makes a separate object
 * per call, which lets sounds overlap.
 */
#include <gtest/gtest.h>

#include "game/shell/SoundManager.h"
#include "game/shell/SoundTester.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"

namespace {

// At 1000 samples a second, a 3 s clip holds 3000 samples.
hb::ClipPtr Clip(const std::string& name, float seconds) {
  auto c = std::make_shared<hb::AudioClip>();
  c->name = name;
  c->sampleRate = 1000;
  c->samples.assign(size_t(seconds * 1000), 0.2f);
  return c;
}

class SoundManagerTest : public ::testing::Test {
 protected:
  hb::Engine e;
  // Must stay declared after the engine, which is initialised first and supplies the backend.
  hb::SilentAudioBackend& silent = *e.System<hb::AudioSystem>().silent();
  SoundManager* sm = nullptr;
  hb::AudioSource* music = nullptr;
  hb::AudioSource* fx = nullptr;

  void SetUp() override {
    hb::SettingsStore::Get().OpenInMemory();
  }
  void Make() {
    hb::SceneObject* root = e.CreateObject("SoundManager");
    music = e.CreateObject("music", root)->AddComponent<hb::AudioSource>();
    music->clip = Clip("tune", 16);
    music->loop = true;
    fx = e.CreateObject("fx", root)->AddComponent<hb::AudioSource>();
    sm = root->AddComponent<SoundManager>();
    sm->music = music;
    sm->sound = fx;
    // Slot 11 lasts 3 s, longer than an emitter's 2 s life; the others end well within it.
    for (int i = 0; i < 13; ++i) sm->sounds.push_back(Clip("slot" + std::to_string(i), i == 11 ? 3.0f : 0.3f));
    music->Play();
  }
  // Emitters carry the name of their clip, so they can be counted by it.
  int Emitters(const std::string& name) {
    int n = 0;
    e.ForEachObject([&](hb::SceneObject* o) { n += o->name == name && o->alive(); });
    return n;
  }
  const hb::SilentAudioBackend::Voice* VoiceOf(const hb::AudioSource* s) { return silent.FindVoice(s->voice); }
};

TEST_F(SoundManagerTest, ChannelsFollowTheSettingsEveryFrame) {
  struct Case {
    bool hasMusic;
    float musicSetting;
    bool hasSound;
    float soundSetting;
    float musicVolume, fxVolume;
  };
  // Music is either 0.05 or silent, whereas the sound setting is used directly as the effects
  // volume: 0.5 mutes music but leaves effects at 0.5.
  const Case cases[] = {{false, 0, false, 0, 0.05f, 1},  // nothing stored: both on
                        {true, 1, true, 1, 0.05f, 1},
                        {true, 0.5f, true, 0.5f, 0, 0.5f},  // music only at exactly 1
                        {true, 0, true, 0, 0, 0}};
  Make();
  for (const Case& c : cases) {
    auto& store = hb::SettingsStore::Get();
    store.DeleteAll();
    if (c.hasMusic) store.SetFloat("music", c.musicSetting);
    if (c.hasSound) store.SetFloat("sound", c.soundSetting);
    e.Frame(1.0 / 60);
    EXPECT_EQ(music->volume, c.musicVolume) << "music " << c.musicSetting;
    EXPECT_EQ(fx->volume, c.fxVolume) << "sound " << c.soundSetting;
    ASSERT_TRUE(VoiceOf(music));
    // The source's volume must also have reached the voice that is playing.
    EXPECT_EQ(VoiceOf(music)->volume, c.musicVolume);
  }
}

TEST_F(SoundManagerTest, SoundOffSilencesNewEmittersButNotPlayingOnes) {
  Make();
  e.Frame(1.0 / 60);
  // Created while sound is on, so it keeps its 0.5 after the setting drops to 0. The emitter made
  // after that frame gets 0 despite asking for 1.
  hb::SceneObject* before = sm->CreateSound(sm->Slot(5), {1, 2, 3}, 0.5f);
  hb::SettingsStore::Get().SetFloat("sound", 0);
  e.Frame(1.0 / 60);
  hb::SceneObject* after = sm->CreateSound(sm->Slot(7), {}, 1.0f);
  const auto* early = VoiceOf(before->GetComponent<hb::AudioSource>());
  const auto* late = VoiceOf(after->GetComponent<hb::AudioSource>());
  ASSERT_TRUE(early && late);
  EXPECT_EQ(early->volume, 0.5f);
  EXPECT_EQ(late->volume, 0.0f);
  EXPECT_EQ(before->name, "slot5");
  EXPECT_EQ(before->transform.position(), (hb::Vec3{1, 2, 3}));
  EXPECT_FALSE(early->loop);
}

TEST_F(SoundManagerTest, PlaySoundCutsOffThePreviousClip) {
  Make();
  sm->PlaySound(sm->Slot(1));
  // Saved because the next PlaySound gives the source another voice.
  const int first = fx->voice;
  sm->PlaySound(sm->Slot(2));
  e.Frame(1.0 / 60);
  EXPECT_FALSE(silent.IsPlaying(first));
  ASSERT_TRUE(fx->isPlaying());
  EXPECT_EQ(fx->clip->name, "slot2");
  int playing = 0;
  // The prefix test leaves out the music, whose clip is "tune".
  for (const auto& v : silent.voices) playing += v.playing && v.clip && v.clip->name.rfind("slot", 0) == 0;
  EXPECT_EQ(playing, 1);
  sm->PlaySound(nullptr);  // an empty slot changes nothing
  EXPECT_EQ(fx->clip->name, "slot2");
}

TEST_F(SoundManagerTest, EmittersOverlapAndAreRemovedAfterTwoSeconds) {
  Make();
  e.Frame(1.0 / 60);
  for (int i = 0; i < 10; ++i) sm->CreateSound(sm->Slot(5), {}, 0.5f);
  hb::SceneObject* engine = sm->CreateSound(sm->Slot(11), {}, 1.0f);  // a 3-second clip
  // The raw pointer dangles once the emitter is removed; the reference turns empty instead.
  hb::Ref<hb::SceneObject> engineRef(engine);
  e.Frame(1.0 / 60);
  int playing = 0;
  for (const auto& v : silent.voices) playing += v.playing && v.clip->name == "slot5";
  EXPECT_EQ(playing, 10);
  // Just under 2 s of life, so all ten remain; the further 0.2 s passes the limit.
  e.RunFor(1.9);
  EXPECT_EQ(Emitters("slot5"), 10);
  ASSERT_TRUE(engineRef);
  EXPECT_TRUE(engineRef->GetComponent<hb::AudioSource>()->isPlaying());
  e.RunFor(0.2);
  EXPECT_EQ(Emitters("slot5"), 0);
  EXPECT_FALSE(engineRef);  // cut off with its emitter
}

TEST_F(SoundManagerTest, DebugKeyPlaysEverySlotInTurn) {
  Make();
  auto* tester = e.CreateObject("tester")->AddComponent<SoundTester>();
  auto& input = hb::Input::Get();
  // Marks where this test's own playback begins in the record.
  const size_t before = silent.played.size();
  // One press more than there are slots, to show the wrap back to slot0.
  for (int i = 0; i < 14; ++i) {
    input.InjectKey(hb::Key::F2, true);
    e.Frame(1.0 / 60);
    // The key is released for a frame so that the next round counts as a new press.
    input.InjectKey(hb::Key::F2, false);
    e.Frame(1.0 / 60);
  }
  std::vector<std::string> names;
  for (size_t i = before; i < silent.played.size(); ++i)
    if (silent.played[i].clip.rfind("slot", 0) == 0) names.push_back(silent.played[i].clip);
  ASSERT_EQ(names.size(), 14u);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(names[i], "slot" + std::to_string(i));
  EXPECT_EQ(names[13], "slot0");
  // Fourteen presses over thirteen slots leave the position at 1.
  EXPECT_EQ(tester->next, 1);
}

}  // namespace
