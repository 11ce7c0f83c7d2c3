#include "world/PlayerModel.h"

#include <cmath>
#include <string>

#include "game/farm/AnimationEvents.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"

namespace world {
namespace {

using hb::Color;
using hb::Mat4;
using hb::Quat;
using hb::SceneObject;
using hb::Vec3;
namespace Meshes = hb::Meshes;

SceneObject* Part(const char* name, SceneObject* parent, Vec3 pos) {
  SceneObject* o = hb::Engine::Get().CreateObject(name, parent);
  o->transform.localPosition = pos;
  return o;
}

// Every character shares one mesh per part; its look is the part's palette
// (slots 1..3), so the renderer draws all customers' heads in one batch.
void Mesh(SceneObject* o, const hb::MeshPtr& mesh, std::initializer_list<Color> palette) {
  auto* mr = o->AddComponent<hb::MeshRenderer>(mesh, Color{1, 1, 1, 1});
  int k = 0;
  for (Color c : palette) mr->palette[k++] = c;
}

Meshes::Piece P(const hb::MeshPtr& m, Vec3 pos, Vec3 scale, Color c, Quat r = {}) {
  return {m, Mat4::TRS(pos, r, scale), c};
}

// A piece coloured by palette slot `slot`.
Meshes::Piece S(const hb::MeshPtr& m, Vec3 pos, Vec3 scale, int slot) {
  return {m, Mat4::TRS(pos, {}, scale), Color{1, 1, 1, 1}, slot};
}

// Slots: 1 pants, 2 shoes.
const hb::MeshPtr& LegMesh() {
  static hb::MeshPtr m = Meshes::Merge({S(Meshes::BevelBox(0.2f), {0, -0.34f, 0}, {0.24f, 0.62f, 0.26f}, 1),
                                        S(Meshes::BevelBox(0.25f), {0, -0.71f, 0.05f}, {0.26f, 0.14f, 0.36f}, 2)});
  return m;
}

// Slots: 1 shirt, 2 pants, 3 skin.
const hb::MeshPtr& BodyMesh() {
  static hb::MeshPtr m = Meshes::Merge({S(Meshes::BevelBox(0.22f), {0, 0.33f, 0}, {0.62f, 0.7f, 0.38f}, 1),
                                        S(Meshes::BevelBox(0.2f), {0, 0.02f, 0}, {0.58f, 0.16f, 0.36f}, 2),
                                        S(Meshes::Cylinder(8), {0, 0.72f, 0}, {0.16f, 0.12f, 0.16f}, 3)});
  return m;
}

// Slots: 1 skin, 2 hair, 3 cap.
const hb::MeshPtr& HeadMesh(bool cap) {
  auto make = [](bool withCap) {
    std::vector<Meshes::Piece> pieces = {
        S(Meshes::BevelBox(0.3f), {0, 0, 0}, {0.46f, 0.44f, 0.42f}, 1),
        S(Meshes::BevelBox(0.3f), {0, 0.17f, -0.04f}, {0.5f, 0.16f, 0.44f}, 2),
        S(Meshes::BevelBox(0.3f), {0, 0.02f, -0.2f}, {0.48f, 0.3f, 0.08f}, 2),
        // Eyes and a hint of a smile toward +z.
        P(Meshes::Box(), {0.1f, -0.02f, 0.211f}, {0.07f, 0.1f, 0.02f}, Color::Hex(0x2A2230)),
        P(Meshes::Box(), {-0.1f, -0.02f, 0.211f}, {0.07f, 0.1f, 0.02f}, Color::Hex(0x2A2230)),
        P(Meshes::Box(), {0, -0.14f, 0.211f}, {0.12f, 0.03f, 0.02f}, Color::Hex(0xC46A5A)),
    };
    if (withCap) {
      pieces.push_back(S(Meshes::BevelBox(0.3f), {0, 0.23f, -0.02f}, {0.52f, 0.14f, 0.48f}, 3));
      // A short peak: a long one hides the face from the camera above.
      pieces.push_back(S(Meshes::Box(), {0, 0.18f, 0.25f}, {0.44f, 0.04f, 0.1f}, 3));
    }
    return Meshes::Merge(pieces);
  };
  static hb::MeshPtr with = make(true), without = make(false);
  return cap ? with : without;
}

// Slots: 1 shirt, 2 skin.
const hb::MeshPtr& ArmMesh() {
  static hb::MeshPtr m = Meshes::Merge({S(Meshes::BevelBox(0.25f), {0, -0.2f, 0}, {0.18f, 0.44f, 0.2f}, 1),
                                        S(Meshes::BevelBox(0.3f), {0, -0.5f, 0}, {0.16f, 0.2f, 0.18f}, 2)});
  return m;
}

// Turns about one axis (degrees), as Quat::Euler makes them with one sine and
// one cosine: the motion composes them itself, in Euler's order (z, x, y).
Quat AboutX(float deg) {
  float h = deg * hb::kDeg2Rad * 0.5f;
  return {std::sin(h), 0, 0, std::cos(h)};
}
Quat AboutY(float deg) {
  float h = deg * hb::kDeg2Rad * 0.5f;
  return {0, std::sin(h), 0, std::cos(h)};
}
Quat AboutZ(float deg) {
  float h = deg * hb::kDeg2Rad * 0.5f;
  return {0, 0, std::sin(h), std::cos(h)};
}

// Eases toward a goal at a rate that does not depend on the frame rate; `step`
// is 1 - exp(-rate * dt), the share of the way covered this frame.
float Approach(float v, float goal, float step) { return v + (goal - v) * step; }

// The easing steps of this frame's time step, shared by every character
// (each took four exponentials a frame).
struct EaseSteps {
  float dt = -1, walk = 0, carry = 0, work = 0, sleep = 0;
  void For(float frameDt) {
    if (frameDt == dt) return;
    dt = frameDt;
    walk = 1.0f - std::exp(-12.0f * dt);
    carry = 1.0f - std::exp(-10.0f * dt);
    work = 1.0f - std::exp(-8.0f * dt);
    sleep = 1.0f - std::exp(-4.0f * dt);
  }
};

// x mod period for x >= 0, exactly as std::fmod gives it; the stride phase
// gains far less than a period a frame, so one subtraction (exact there)
// almost always does.
float WrapPhase(float x, float period) {
  if (x >= 0 && x < period) return x;
  if (x >= period && x < 2 * period) return x - period;
  return std::fmod(x, period);
}

}  // namespace

CharacterLook PlayerLook() { return CharacterLook{}; }

SceneObject* BuildCharacterModel(SceneObject* parent, const CharacterLook& look) {
  hb::ConstructionScope scope;
  SceneObject* model = Part("Model", parent, {});
  model->transform.localScale = Vec3::One() * look.height;

  // Legs hang from hip pivots so a rotation swings them from the top.
  const float hipY = 0.78f;
  SceneObject* legs[2];
  for (int s = 0; s < 2; ++s) {
    float x = s == 0 ? 0.17f : -0.17f;
    legs[s] = Part(s == 0 ? "LeftLeg" : "RightLeg", model, {x, hipY, 0});
    Mesh(legs[s], LegMesh(), {look.pants, look.shoes});
  }
  // The body (torso and head) bobs as one.
  SceneObject* body = Part("Body", model, {0, hipY, 0});
  Mesh(body, BodyMesh(), {look.shirt, look.pants, look.skin});
  SceneObject* head = Part("Head", body, {0, 0.96f, 0});
  Mesh(head, HeadMesh(look.cap), {look.skin, look.hair, look.capColor});
  SceneObject* arms[2];
  for (int s = 0; s < 2; ++s) {
    float x = s == 0 ? 0.41f : -0.41f;
    arms[s] = Part(s == 0 ? "LeftArm" : "RightArm", body, {x, 0.62f, 0});
    Mesh(arms[s], ArmMesh(), {look.shirt, look.skin});
  }
  // Characters move: a soft blob under them stands in for their shadow.
  model->AddComponent<hb::ShadowBlob>();
  auto* motion = model->AddComponent<CharacterMotion>();
  motion->body = body;
  motion->head = head;
  motion->leftArm = arms[0];
  motion->rightArm = arms[1];
  motion->leftLeg = legs[0];
  motion->rightLeg = legs[1];
  return model;
}

void CharacterMotion::Start() {
  animator_ = object()->GetComponentInParent<hb::Animator>();
  if (SceneObject* b = body.get()) bodyBaseY_ = b->transform.localPosition.y;
}

void CharacterMotion::LateUpdate() {
  float dt = hb::Time::deltaTime();
  time_ += dt;
  if (!animator_) animator_ = object()->GetComponentInParent<hb::Animator>();
  hb::Animator* a = animator_.get();
  static const std::string kSpeed = "Speed", kCarry = "Carry", kWork = "Work", kSleeping = "Sleeping";
  float speed = a ? a->GetFloat(kSpeed) : 0.0f;
  bool carrying = a && a->GetBool(kCarry);
  bool working = a && a->GetBool(kWork);
  bool sleeping = a && a->GetBool(kSleeping);

  // The stride follows the distance walked, so feet do not slide at any speed.
  const float oldPhase = phase_;
  phase_ = WrapPhase(phase_ + speed * strideRate * dt, 2 * hb::kPi);
  static EaseSteps ease;
  ease.For(dt);
  walk_ = Approach(walk_, hb::Clamp01(speed / fullSpeed), ease.walk);
  carry_ = Approach(carry_, carrying ? 1.0f : 0.0f, ease.carry);
  work_ = Approach(work_, working && speed < 0.1f ? 1.0f : 0.0f, ease.work);
  sleep_ = Approach(sleep_, sleeping ? 1.0f : 0.0f, ease.sleep);

  // The limbs' pose is only seen; the moments below are the game's too
  // (a planting sound, a dust trail), so they are kept in every run.
  if (hb::Engine::Get().framesDrawn) Pose();

  // The motion's moments: the hoe hits the ground at the bottom of the chop
  // (three quarters into its period), a running foot lands twice a stride.
  if (!eventsLooked_) {
    events_ = object()->GetComponent<AnimationEvents>();
    eventsLooked_ = true;
  }
  if (AnimationEvents* ev = events_.get()) {
    if (work_ > 0.5f && dt > 0) {
      const float strike = kChopPeriod * 0.75f;
      const float oldChop = std::fmod(time_ - dt, kChopPeriod), newChop = std::fmod(time_, kChopPeriod);
      const bool struck =
          oldChop < newChop ? (oldChop < strike && newChop >= strike) : (oldChop < strike || newChop >= strike);
      if (struck) ev->Plant();
    }
    const bool landed = (phase_ < oldPhase) || (oldPhase < hb::kPi && phase_ >= hb::kPi);
    if (walk_ > 0.7f && dt > 0 && landed) ev->RunTrail();
  }
}

void CharacterMotion::Pose() {
  // Each sine the pose needs is taken once; the legs mirror one turn.
  const float sinPhase = std::sin(phase_), breath = std::sin(time_ * 2.2f);
  float swing = sinPhase * maxSwing * walk_;
  const Quat leg = AboutX(swing);
  if (SceneObject* l = leftLeg.get()) l->transform.localRotation = leg;
  if (SceneObject* r = rightLeg.get()) r->transform.localRotation = {-leg.x, 0, 0, leg.w};

  // Arms: opposite to the legs when walking free; held forward when carrying;
  // a chopping swing when working.
  float idleArm = breath * 3.0f * (1 - walk_);
  float armFree = -swing * 0.9f + idleArm;
  float armCarry = -75.0f + std::sin(phase_ * 2) * 3.0f * walk_;
  float chop = -50.0f - 40.0f * std::sin(time_ * kChopRate);
  float arm = hb::Lerp(hb::Lerp(armFree, armCarry, carry_), chop, work_);
  float armOther = hb::Lerp(hb::Lerp(-armFree + 2 * idleArm, armCarry, carry_), chop, work_);
  static const Quat kArmOutL = AboutZ(-4), kArmOutR = AboutZ(4);
  if (SceneObject* l = leftArm.get()) l->transform.localRotation = AboutX(arm) * kArmOutL;
  if (SceneObject* r = rightArm.get()) r->transform.localRotation = AboutX(armOther) * kArmOutR;

  // Two bobs per stride while walking; slow breathing at rest; a slump asleep.
  float bob = std::fabs(sinPhase) * 0.07f * walk_ + breath * 0.012f * (1 - walk_);
  if (SceneObject* b = body.get()) {
    b->transform.localPosition.y = bodyBaseY_ + bob - 0.12f * sleep_;
    b->transform.localRotation = AboutX(6.0f * walk_ + 25.0f * sleep_) * AboutZ(sinPhase * 3.0f * walk_);
  }
  if (SceneObject* h = head.get())
    h->transform.localRotation =
        AboutY(std::sin(time_ * 0.7f) * 4 * (1 - walk_)) * AboutX(20.0f * sleep_ - 4.0f * walk_);
}

}  // namespace world
