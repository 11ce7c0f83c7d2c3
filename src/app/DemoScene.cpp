/*
 * Builds a small scene by hand and measures it with four shared counters. Components on the lamp,
 * the gate and the two walkers raise the counters as frames run, and WriteDemoState copies them
 * into the state summary. BuildDemoScene has to come first, then the frames, then the write, since
 * the building step sets the counters back to zero.
 */
#include "app/DemoScene.h"

#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Tween.h"

using namespace hb;

namespace {

int g_blinks = 0, g_enters = 0, g_exits = 0, g_arrivals = 0;

// Toggles its first child every half second.
struct Blinker : Component {
  // The routine has no end of its own, and a blink is counted even when there is no child to
  // toggle.
  void Start() override { StartRoutine(Blink()); }
  Routine Blink() {
    for (;;) {
      co_await Wait(0.5f);
      if (SceneObject* c = object()->child(0)) c->SetActive(!c->activeSelf());
      ++g_blinks;
    }
  }
};

// Counts bodies passing through its volume.
struct Gate : Component {
  void OnTriggerEnter(TriggerVolume&) override { ++g_enters; }
  void OnTriggerExit(TriggerVolume&) override { ++g_exits; }
};

// Walks back and forth between two points.
struct Walker : Component {
  Vec3 a, b;
  bool toB = true;
  // Reads b at once, so the builder has to fill in both end points before Start runs.
  void Start() override { GetComponent<NavAgent>()->SetDestination(b); }
  void Update() override {
    NavAgent* agent = GetComponent<NavAgent>();
    // The distance counts only once the path is ready; otherwise a leg just ordered could pass for
    // an arrival. With a stopping distance of 0.3, a walker has arrived within 0.35 of its goal.
    if (!agent->pathPending() && agent->remainingDistance() <= agent->stoppingDistance + 0.05f) {
      ++g_arrivals;
      toB = !toB;
      agent->SetDestination(toB ? b : a);
    }
  }
};

}  // namespace

void BuildDemoScene() {
  Engine& e = Engine::Get();
  g_blinks = g_enters = g_exits = g_arrivals = 0;
  SceneObject* ground = e.CreateObject("Ground");
  ground->transform.localPosition = {0, -0.1f, 0};
  ground->AddComponent<NavSurface>()->size = {30, 0.2f, 30};
  // The look is a scaled child so the walkable box keeps its own size.
  SceneObject* grass = e.CreateObject("Grass", ground);
  grass->transform.localScale = {30, 0.2f, 30};
  grass->AddComponent<MeshRenderer>(Meshes::Box(), Color::Hex(0x7CC45A));

  SceneObject* wall = e.CreateObject("Wall");
  // Stands across both straight routes and covers z from -6 to 6, so the walkers must go round an
  // end.
  wall->transform.localPosition = {0, 1, 0};
  auto* obstacle = wall->AddComponent<NavObstacle>();
  obstacle->size = {2, 2, 12};

  SceneObject* lamp = e.CreateObject("Lamp");
  lamp->AddComponent<Blinker>();
  e.CreateObject("Light", lamp);

  SceneObject* spinner = e.CreateObject("Spinner");
  spinner->transform.localPosition = {5, 1, 5};
  Tweens::Rotate(spinner, {0, 360, 0}, 2.0f, RotateMode::FastBeyond360)->SetEase(Ease::Linear)->SetLoops(-1);

  SceneObject* gate = e.CreateObject("Gate");
  gate->transform.localPosition = {-6, 0.5f, 0};
  gate->AddComponent<BoxVolume>(Vec3{1, 2, 30});
  gate->AddComponent<Gate>();

  for (int i = 0; i < 2; ++i) {
    SceneObject* w = e.CreateObject(i == 0 ? "WalkerA" : "WalkerB");
    // The routes cross: WalkerA goes from z -3 to 3, WalkerB from 3 to -3.
    Vec3 a{-8.0f, 0, -3.0f + 6.0f * i}, b{8.0f, 0, 3.0f - 6.0f * i};
    w->transform.localPosition = a;
    auto* agent = w->AddComponent<NavAgent>();
    agent->speed = 3.5f;
    agent->stoppingDistance = 0.3f;
    w->AddComponent<CapsuleVolume>(0.4f, 1.8f, Vec3{0, 0.9f, 0});
    auto* walker = w->AddComponent<Walker>();
    walker->a = a;
    walker->b = b;
  }
}

void WriteDemoState(nlohmann::json& out) {
  out["demo"] = {{"blinks", g_blinks}, {"gateEnters", g_enters}, {"gateExits", g_exits}, {"arrivals", g_arrivals}};
}
