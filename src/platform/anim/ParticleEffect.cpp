/*
 * Simulates particles on the frame loop: Update passes the frame time to Simulate, which ages,
 * moves and expires what is alive, then has Emit append what the elapsed time has earned. Play
 * resets the emission clock and fires the burst. Stepping ignores the playing state, so particles
 * in flight keep moving after a Stop that did not clear them.
 */
#include "platform/anim/ParticleEffect.h"

#include <algorithm>

#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace hb {

namespace {
Color LerpColor(Color a, Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
}  // namespace

void ParticleEffect::Play() {
  if (playing_) return;
  playing_ = emitting_ = true;
  playTime_ = 0;
  emitAccumulator_ = 0;
  if (particles_.capacity() < size_t(std::max(0, maxParticles))) particles_.reserve(size_t(std::max(0, maxParticles)));
  Emit(burst);
}

void ParticleEffect::Stop(bool clear) {
  playing_ = emitting_ = false;
  emitAccumulator_ = 0;
  if (clear) particles_.clear();
}

void ParticleEffect::OnEnable() {
  if (playOnEnable) Play();
}

void ParticleEffect::OnDisable() { Stop(true); }

void ParticleEffect::Update() { Simulate(Time::deltaTime()); }

void ParticleEffect::Emit(int count) {
  if (count <= 0) return;
  Transform& tr = transform();
  Vec3 origin = tr.position();
  Vec3 up = tr.up();
  // A full list drops the rest of the request, and nothing is owed for it later.
  for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
    Vec2 side = Random::InsideUnitCircle();
    Particle p;
    p.position = origin;
    p.velocity = up * speed + Vec3{side.x * spread, 0, side.y * spread};
    // Simulate divides by life, so a zero or negative lifetime becomes a millisecond.
    p.life = std::max(lifetime, 1e-3f);
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
  }
}

void ParticleEffect::Simulate(float dt) {
  if (dt < 0) dt = 0;
  // Age and move what is alive, then drop the expired (order kept, so the
  // renderer's draw order is stable).
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= gravity * dt;
    p.position += p.velocity * dt;
    float k = Clamp01(p.age / p.life);
    p.size = Lerp(startSize, endSize, k);
    p.color = LerpColor(startColor, endColor, k);
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.life; }),
                   particles_.end());

  if (emitting_) {
    float emitTime = dt;
    if (!loop) {
      // Only the part of the step inside the duration emits: with duration 1, playTime_ 0.75 and
      // dt 0.5, emitTime is 0.25.
      emitTime = std::max(0.0f, std::min(dt, duration - playTime_));
    }
    playTime_ += dt;
    emitAccumulator_ += std::max(0.0f, rate) * emitTime;
    int n = int(emitAccumulator_);
    // The fraction carries over: rate 10 and a 0.25 s step give 2.5, so 2 are emitted and 0.5
    // waits.
    emitAccumulator_ -= float(n);
    Emit(n);
    if (!loop && playTime_ >= duration) emitting_ = false;
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

}  // namespace hb
