#pragma once
// A particle holder with a small simulation the renderer draws as billboards.
// Particles live in world space: they leave the emitter's position and keep
// flying when it moves. Emission draws from hb::Random, so a seeded run
// repeats particle for particle.
//
// Playing means emitting, or (after a non-looping effect's emission time)
// still having live particles. Stop ends emission at once; the particles in
// flight live out their time unless cleared. Disabling clears everything.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hb {

struct Particle {
  Vec3 position, velocity;
  float age = 0, life = 1, size = 0.2f;
  Color color;
};

class ParticleEffect : public Component {
 public:
  // Emission settings (scene values).
  float rate = 10;          // particles per second while playing
  int burst = 0;            // particles emitted at once on Play
  float lifetime = 1.0f;
  float speed = 1.0f;
  float spread = 0.5f;      // random sideways velocity
  float gravity = 0.0f;
  float startSize = 0.2f, endSize = 0.0f;
  Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 0};
  bool loop = true;
  float duration = 1.0f;    // emission time of a non-looping effect
  bool playOnEnable = false;
  int maxParticles = 200;

  // Starts emitting (with the burst); does nothing while already playing.
  void Play();
  void Stop(bool clear = false);
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  const std::vector<Particle>& particles() const { return particles_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  // One step of the simulation (Update runs it with the frame time).
  void Simulate(float dt);

 private:
  void Emit(int count);
  bool playing_ = false, emitting_ = false;
  float emitAccumulator_ = 0, playTime_ = 0;
  std::vector<Particle> particles_;
};

}  // namespace hb
