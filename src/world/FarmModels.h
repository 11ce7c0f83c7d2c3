#pragma once
// The farm's models and small effects: crops and their fruit, plot beds,
// pens and their animals, the three factories, the progress ring, the dust
// puff of a running step, and the motion of animals and factories (read from
// their animators: "Speed_f" and "Eat_b" for animals, "Work" for factories).
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Template.h"
#include "platform/render/MeshRenderer.h"

namespace hb {
class Animator;
class ParticleEffect;
class SceneObject;
}  // namespace hb

namespace world {

// A crop plant (its base at y = 0) and one fruit, sized for a plant that
// grows to 1.5 when it bears fruit, to 1 otherwise. No fruit: none.
hb::MeshPtr CropMesh(int32_t product);
hb::MeshPtr FruitMesh(int32_t product);
// Where the fruits of one plant hang, in the plant's own space.
int FruitSpots(int32_t product, hb::Vec3 out[4]);
// A tilled bed of `size` × `size` with furrows.
hb::MeshPtr PlotBedMesh(float size);
// A low wooden border around a field of `w` × `d`.
hb::MeshPtr FieldBorderMesh(float w, float d);
// A pen's fence around `w` × `d`, open for `gap` in the middle of the +z side.
hb::MeshPtr PenFenceMesh(float w, float d, float gap);
hb::MeshPtr TroughMesh();
// A factory's building for its product (bread, cheese, jam), facing +z.
hb::MeshPtr FactoryMesh(int32_t product);
hb::MeshPtr FactoryWheelMesh();
hb::MeshPtr TrayMesh();

// An animal's model under `parent`, the "Model" child, facing +z, with its motion.
hb::SceneObject* BuildAnimalModel(hb::SceneObject* parent, bool cow);

// The progress ring above a farm place: a world canvas whose first child
// holds the radial fill image.
hb::Template TimerRingTemplate();
// A short puff of dust left by a running step.
hb::Template DustTrailTemplate();

// Legs and head of an animal follow its animator: walking speed swings the
// legs, eating lowers the head.
class AnimalMotion : public hb::Component {
 public:
  hb::Ref<hb::SceneObject> body, head;
  hb::Ref<hb::SceneObject> legs[4];
  bool cow = false;
  void LateUpdate() override;

 private:
  hb::Ref<hb::Animator> animator_;
  float phase_ = 0, eat_ = 0, time_ = 0, walk_ = 0;
};

// A factory at work turns its wheel, puffs smoke and bobs; idle, it rests.
class FactoryMotion : public hb::Component {
 public:
  hb::Ref<hb::Animator> animator;
  hb::Ref<hb::SceneObject> wheel, building;
  hb::Ref<hb::ParticleEffect> smoke;
  void LateUpdate() override;

 private:
  float work_ = 0, time_ = 0;
};

}  // namespace world
