#pragma once
// One tab of the upgrade screen: a row per product line of its kind, sorted
// by product id. Kind 3 is the overview: every line, in unlock order. The
// rows are rebuilt each time the tab is shown.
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
  static constexpr int32_t kAllTab = 3;

  void UpdateList();
  void OnEnable() override;
};
