#pragma once
// Keeps a stack's slot holder turned the way its carrier faces.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace hb {
class Transform;
class SceneObject;
}

class CartGroup : public hb::Component {
 public:
  hb::Ref<hb::SceneObject> parent;  // the object whose facing the stack follows (scene value)
  hb::Transform* _transform = nullptr;

  void Start() override;
  void LateUpdate() override;
};
