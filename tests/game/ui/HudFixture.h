#pragma once
// A small HUD scene for the overlay and flight tests: a game manager, a sound
// manager with named clips in every slot (silent backend), the two tagged
// overlay canvases with the money counter and the experience star, and the
// effect services. Fixed 1/60 s frames and a seeded random source.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/core/GameManager.h"
#include "game/rewards/EffectManager.h"
#include "game/shell/SoundManager.h"
#include "game/ui/TweenEffects.h"
#include "game/ui/UIManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiSystem.h"

namespace hud_test {

constexpr double kStep = 1.0 / 60.0;

inline hb::ClipPtr Clip(const std::string& name) {
  auto c = std::make_shared<hb::AudioClip>();
  c->name = name;
  c->sampleRate = 1000;
  c->samples.assign(200, 0.2f);
  return c;
}

// An icon template as the scene makes them: a glow, then the picture.
inline hb::Template Icon(const std::string& name) {
  return hb::Template(name, [](hb::SceneObject& root) {
    root.AddComponent<hb::RectTransform>()->sizeDelta = {96, 96};
    hb::ui::MakeImage(&root, "Glow", {0.5f, 0.5f}, {0, 0}, {120, 120}, {1, 1, 1, 0.3f})->raycastTarget = false;
    hb::ui::MakeImage(&root, "Image", {0.5f, 0.5f}, {0, 0}, {96, 96}, {1, 1, 1, 1})->raycastTarget = false;
  });
}

class HudFixture : public ::testing::Test {
 protected:
  hb::Engine e;
  hb::SilentAudioBackend& silent = *e.System<hb::AudioSystem>().silent();
  GameManager* gm = nullptr;
  SoundManager* sm = nullptr;
  EffectManager* em = nullptr;
  TweenEffects* te = nullptr;
  hb::SceneObject* mainUI = nullptr;
  hb::SceneObject* mainUI2 = nullptr;

  void SetUp() override {
    hb::SettingsStore::Get().OpenInMemory();
    hb::Random::Seed(11);
    e.System<hb::Input>().SetScreenSize({1280, 720});
  }

  // The services and the HUD targets; `Frames` then starts them.
  void MakeHud() {
    hb::ConstructionScope scope(e);
    gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
    hb::SceneObject* sound = e.CreateObject("SoundManager");
    sm = sound->AddComponent<SoundManager>();
    sm->sound = e.CreateObject("Effects", sound)->AddComponent<hb::AudioSource>();
    for (int i = 0; i < 13; ++i) sm->sounds.push_back(Clip("slot" + std::to_string(i)));
    mainUI = hb::ui::MakeCanvas("MainUI", 10)->object();
    mainUI->SetTag("MainUI");
    mainUI2 = hb::ui::MakeCanvas("MainUI2", 11)->object();
    mainUI2->SetTag("MainUI2");
    em = e.CreateObject("EffectManager")->AddComponent<EffectManager>();
    em->star = Icon("Star");
    em->money = Icon("Money");
    em->starEXPBar = hb::ui::MakeRect(mainUI, "Star", {0, 1}, {200, -100}, {100, 100})->object();
    em->MoneyBar = hb::ui::MakeRect(mainUI, "Bill", {0, 1}, {90, -240}, {100, 100})->object();
    te = e.CreateObject("TweenEffects")->AddComponent<TweenEffects>();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.Frame(kStep);
  }

  // Live objects named `name`.
  int Count(const std::string& name) const {
    int n = 0;
    e.ForEachObject([&](hb::SceneObject* o) { n += o->name == name && o->alive(); });
    return n;
  }
  // Times `clip` has started playing so far.
  int Played(const std::string& clip) const {
    int n = 0;
    for (const auto& p : silent.played) n += p.clip == clip;
    return n;
  }
};

}  // namespace hud_test
