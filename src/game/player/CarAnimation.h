#pragma once
// The delivery car's looks: while it drives it bounces, puffs exhaust, spins
// its wheels and runs its engine; now and then it sounds its horn; the fuel
// gauge shows the time left. Sits on a child of the car object.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/core/Template.h"

namespace hb {
class SceneObject;
class Image;
class Text;
class AudioSource;
class CharacterMover;
}  // namespace hb
class SpinTransform;
class PlayerControl;

class CarAnimation : public hb::Component {
 public:
  hb::Ref<SpinTransform> wheel1, wheel2;
  float scaleAmount = 1.2f;
  float duration = 0.3f;
  hb::Template trailEffect;
  hb::Ref<hb::SceneObject> truckCart;
  hb::Ref<hb::SceneObject> truckBody;
  hb::Ref<hb::Image> fuelImage;
  hb::Ref<hb::Text> fuelText;
  hb::Ref<hb::AudioSource> engineSound;
  hb::Ref<hb::AudioSource> bimbimSound;
  hb::Ref<hb::CharacterMover> characterController;
  hb::Ref<PlayerControl> playerControl;
  hb::Vec3 originalScaleBody;
  hb::Vec3 originalScaleCart;
  bool running = false;
  bool posSet = false;

  // How long an exhaust puff stays before it is removed (its own particles'
  // life when the copy has an effect that is longer).
  float puffLifetime = 1.0f;

  hb::Routine DoCarAnim();
  hb::Routine BimBim();
  // The car's mover reports a speed.
  bool Moving() const;

  void Start() override;
  void Update() override;

 private:
  void Puff();
  hb::SceneObject* MakePuff(hb::Vec3 localPosition);
  static float SoundVolume();
  bool wasDriven_ = false;
};
