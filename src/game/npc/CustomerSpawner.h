#pragma once
// Keeps customers coming: the first can appear 3.5 s after the start, then one
// more every 2.5 s while fewer than min(shops + 3, 15) are in the shop.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/Template.h"

namespace hb {
class SceneObject;
}

class CustomerSpawner : public hb::Component {
 public:
  static inline hb::Ref<CustomerSpawner> instance;

  int32_t spawnNumber = 0;
  std::vector<hb::Template> customerTemplates;  // entries 0 and 1 are used
  std::vector<hb::Ref<hb::SceneObject>> spawnLocations;

  // Customers created so far, and those that walked out with goods unpaid.
  int32_t spawned = 0;
  int32_t thefts = 0;

  void SpawnCustomer();
  hb::Routine SpawnLoop();

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;
};
