#pragma once
// The marker on a shop area that customers walk to: the customers' zone of a
// shelf (tagged "Shelf"), naming that shelf.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class Shelf;

class AreaInfo : public hb::Component {
public:
  hb::Vec3 position;    // the marker's world position, taken when created
  hb::Ref<Shelf> shelf; // scene value

  void OnCreate() override;
};
