#pragma once
// One tab of the upgrade screen: a row per product line of its kind. Kind 3
// lists every line in unlock order; the others sort by product id. The rows
// are rebuilt each time the tab is shown.
#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Template.h"

class LevelMangament;

class GetUpgradeForTab : public hb::Component {
 public:
  std::vector<hb::Ref<LevelMangament>> levelMangaments;
  hb::Template rowTemplate;
  hb::Ref<hb::SceneObject> contents;
  int32_t type = 0;

  void UpdateList();
  void OnEnable() override;
};
