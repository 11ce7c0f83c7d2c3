// The game's state, save, sound and texts, and the decoration that changes
// with the player's level: the world starts a little run-down (broken fences,
// dead trees, rubble) and turns green (flower beds, trees, a fountain) as
// the levels come.
#include <memory>

#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GreeneryFocus.h"
#include "game/core/ResetGameManager.h"
#include "game/shell/SoundManager.h"
#include "game/shell/SoundTester.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/MeshRenderer.h"
#include "world/SaveNotice.h"
#include "world/Sections.h"
#include "world/Sounds.h"
#include "world/Texts.h"

namespace world {
namespace {

using hb::Color;
using hb::Mat4;
using hb::Quat;
using hb::Vec3;
namespace Meshes = hb::Meshes;

constexpr float kGround = -1.27f;

Mat4 At(Vec3 p, Vec3 scale, Quat r = Quat::Identity()) { return Mat4::TRS(p, r, scale); }

// ---- run-down pieces (WarCity) ---------------------------------------------

hb::MeshPtr BrokenFence() {
  const Color wood = Color::Hex(0x7A5C3E), grey = Color::Hex(0x6B6259);
  std::vector<Meshes::Piece> p;
  const float tilt[] = {-8, 14, -22, 5};
  const float height[] = {1.0f, 0.7f, 0.9f, 0.45f};
  for (int i = 0; i < 4; ++i)
    p.push_back({Meshes::BevelBox(0.05f),
                 At({-1.5f + i * 1.0f, height[i] * 0.5f, 0}, {0.16f, height[i], 0.16f}, Quat::Euler(0, 0, tilt[i])),
                 i % 2 ? grey : wood});
  // One rail still up, one fallen to the ground.
  p.push_back({Meshes::Box(), At({-1.0f, 0.65f, 0}, {1.2f, 0.09f, 0.06f}, Quat::Euler(0, 0, -6)), wood});
  p.push_back({Meshes::Box(), At({0.9f, 0.05f, 0.35f}, {1.3f, 0.09f, 0.06f}, Quat::Euler(0, 25, 0)), grey});
  return Meshes::Merge(p);
}

hb::MeshPtr DeadTree() {
  const Color bark = Color::Hex(0x5E5047);
  std::vector<Meshes::Piece> p;
  p.push_back({Meshes::Cylinder(7), At({0, 1.1f, 0}, {0.32f, 2.2f, 0.32f}, Quat::Euler(0, 0, 6)), bark});
  p.push_back({Meshes::Cylinder(6), At({0.35f, 1.9f, 0}, {0.12f, 1.0f, 0.12f}, Quat::Euler(0, 0, -40)), bark});
  p.push_back({Meshes::Cylinder(6), At({-0.3f, 1.6f, 0.1f}, {0.1f, 0.8f, 0.1f}, Quat::Euler(20, 0, 45)), bark});
  p.push_back({Meshes::Cylinder(6), At({0, 0.08f, 0}, {0.6f, 0.16f, 0.6f}), Color::Hex(0x4A3F38)});
  return Meshes::Merge(p);
}

hb::MeshPtr Rubble() {
  const Color stone = Color::Hex(0x8D877F), dark = Color::Hex(0x6E6A64), brick = Color::Hex(0x9A5B45);
  std::vector<Meshes::Piece> p;
  p.push_back({Meshes::BevelBox(0.1f), At({0, 0.2f, 0}, {0.9f, 0.4f, 0.7f}, Quat::Euler(0, 20, 8)), stone});
  p.push_back({Meshes::BevelBox(0.1f), At({0.7f, 0.15f, 0.4f}, {0.5f, 0.3f, 0.4f}, Quat::Euler(10, 50, 0)), dark});
  p.push_back(
      {Meshes::BevelBox(0.08f), At({-0.6f, 0.12f, 0.3f}, {0.45f, 0.22f, 0.3f}, Quat::Euler(0, -30, 12)), brick});
  p.push_back({Meshes::Sphere(6), At({0.2f, 0.1f, -0.6f}, {0.35f, 0.25f, 0.35f}), dark});
  p.push_back(
      {Meshes::BevelBox(0.05f), At({-0.2f, 0.45f, -0.1f}, {0.5f, 0.12f, 0.25f}, Quat::Euler(0, 70, -15)), brick});
  return Meshes::Merge(p);
}

// ---- green pieces (NatureEnv) ----------------------------------------------

hb::MeshPtr FlowerBed(uint32_t bloom) {
  const Color leaf = Color::Hex(0x4FA84A), soil = Color::Hex(0x7B5436);
  const Color blooms[] = {Color::Hex(bloom), Color::Hex(0xFFE066), Color::Hex(0xFFFFFF)};
  std::vector<Meshes::Piece> p;
  p.push_back({Meshes::Cylinder(10), At({0, 0.08f, 0}, {2.2f, 0.16f, 1.4f}), soil});
  for (int i = 0; i < 9; ++i) {
    float x = -0.8f + float(i % 3) * 0.8f, z = -0.45f + float(i / 3) * 0.45f;
    p.push_back({Meshes::Cylinder(5), At({x, 0.35f, z}, {0.05f, 0.4f, 0.05f}), leaf});
    p.push_back({Meshes::Sphere(6), At({x, 0.6f, z}, {0.26f, 0.2f, 0.26f}), blooms[i % 3]});
  }
  return Meshes::Merge(p);
}

hb::MeshPtr GreenTree() {
  std::vector<Meshes::Piece> p;
  p.push_back({Meshes::Cylinder(7), At({0, 0.8f, 0}, {0.35f, 1.6f, 0.35f}), Color::Hex(0x8A5A35)});
  p.push_back({Meshes::Sphere(8), At({0, 2.2f, 0}, {1.8f, 1.6f, 1.8f}), Color::Hex(0x5CB85C)});
  p.push_back({Meshes::Sphere(8), At({0.5f, 2.8f, 0.2f}, {1.1f, 1.0f, 1.1f}), Color::Hex(0x6CCB5F)});
  p.push_back({Meshes::Sphere(8), At({-0.5f, 2.6f, -0.3f}, {1.0f, 0.9f, 1.0f}), Color::Hex(0x4FA84A)});
  return Meshes::Merge(p);
}

hb::MeshPtr Fountain() {
  const Color stone = Color::Hex(0xD9D2C5), water = Color::Hex(0x5EC8F2);
  std::vector<Meshes::Piece> p;
  p.push_back({Meshes::Cylinder(16), At({0, 0.25f, 0}, {3.0f, 0.5f, 3.0f}), stone});
  p.push_back({Meshes::Cylinder(16), At({0, 0.47f, 0}, {2.6f, 0.08f, 2.6f}), water});
  p.push_back({Meshes::Cylinder(10), At({0, 1.0f, 0}, {0.4f, 1.2f, 0.4f}), stone});
  p.push_back({Meshes::Cylinder(12), At({0, 1.6f, 0}, {1.2f, 0.18f, 1.2f}), stone});
  p.push_back({Meshes::Cylinder(12), At({0, 1.7f, 0}, {1.0f, 0.05f, 1.0f}), water});
  p.push_back({Meshes::Sphere(8), At({0, 2.0f, 0}, {0.3f, 0.5f, 0.3f}), water});
  return Meshes::Merge(p);
}

// Where the ten pairs stand: piece i of WarCity and of NatureEnv share a spot,
// so a ruin gives way to something green on the level that clears it. Early
// pairs are near the shop, where the first levels are played.
struct DecorationSpot {
  Vec3 position;
  float yaw;
  int kind;  // 0 fence → flower bed, 1 dead tree → tree, 2 rubble → flowers, 3 rubble → fountain
};
// The first three stand in front of the shop, where the view around it
// reaches, so the village visibly turns green while the first pads open; clear
// of the path, the parked car, the pads and the farm's lots.
const DecorationSpot kSpots[10] = {
    {{-3.8f, kGround, 5.2f}, 0, 0}, {{-7, kGround, 6}, 30, 1},   {{-7.6f, kGround, 3.0f}, 60, 2},
    {{-4, kGround, 11.5f}, 90, 0},  {{6, kGround, 24}, 0, 1},    {{-8, kGround, -24}, 20, 2},
    {{26, kGround, 18}, 45, 0},     {{-28, kGround, 22}, 10, 1}, {{30, kGround, -22}, 70, 1},
    {{0, kGround, 30}, 0, 3},
};

hb::SceneObject* Piece(hb::SceneObject* parent, const std::string& name, const DecorationSpot& s, hb::MeshPtr mesh) {
  hb::SceneObject* o = hb::Engine::Get().CreateObject(name, parent);
  o->transform.localPosition = s.position;
  o->transform.localRotation = Quat::Euler(0, s.yaw, 0);
  o->AddComponent<hb::MeshRenderer>(std::move(mesh));
  return o;
}

void BuildDecoration(GameManager& gm) {
  hb::Engine& e = hb::Engine::Get();
  hb::SceneObject* war = e.CreateObject("WarCity");
  hb::SceneObject* nature = e.CreateObject("NatureEnv");
  const uint32_t bloomColours[] = {0xFF6F91, 0xC77DFF, 0xFF9F43};
  for (int i = 0; i < 10; ++i) {
    const DecorationSpot& s = kSpots[i];
    hb::MeshPtr ruin = s.kind == 0 ? BrokenFence() : s.kind == 1 ? DeadTree() : Rubble();
    hb::MeshPtr green = s.kind == 0 || s.kind == 2 ? FlowerBed(bloomColours[i % 3])
                        : s.kind == 1              ? GreenTree()
                                                   : Fountain();
    gm.WarCity.emplace_back(Piece(war, "Ruin" + std::to_string(i), s, ruin));
    hb::SceneObject* g = Piece(nature, "Green" + std::to_string(i), s, green);
    g->SetActive(false);  // switched on level by level
    gm.NatureEnv.emplace_back(g);
  }
  // Each piece that turns green in play is shown by the focus camera.
  nature->AddComponent<GreeneryFocus>();
}

}  // namespace

void BuildGameSystems() {
  hb::Engine& e = hb::Engine::Get();
  // Handlers run once everything below is wired (the music starts with its clip set).
  hb::ConstructionScope scope(e);

  // The record is loaded when DataManager is created, before anything reads it.
  e.CreateObject("DataManager")->AddComponent<DataManager>();
  // Must exist before the first pad: pads read the price multiplier when created.
  e.CreateObject("ResetGameManager")->AddComponent<ResetGameManager>();

  hb::SceneObject* gmObject = e.CreateObject("GameManager");
  auto* gm = gmObject->AddComponent<GameManager>();
  gm->moneyPerPack = 10;
  gm->currentUnlocked = 0;
  BuildDecoration(*gm);

  hb::SceneObject* soundObject = e.CreateObject("SoundManager");
  hb::SceneObject* musicObject = e.CreateObject("Music", soundObject);
  auto* music = musicObject->AddComponent<hb::AudioSource>();
  music->clip = MusicLoop();
  music->loop = true;
  music->volume = 0;  // the settings decide from the first frame on
  music->playOnEnable = true;
  hb::SceneObject* effectsObject = e.CreateObject("Effects", soundObject);
  auto* effects = effectsObject->AddComponent<hb::AudioSource>();
  auto* sm = soundObject->AddComponent<SoundManager>();
  sm->music = music;
  sm->sound = effects;
  sm->sounds = SoundSlots();
  soundObject->AddComponent<SoundTester>();

  BuildLanguageManager();
  BuildSaveNotice();
}

}  // namespace world
