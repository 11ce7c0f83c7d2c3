#pragma once
// A product line: the upgrade level (0 to 2) of one product, its two prices,
// the income multiple the checkout applies per level, and the decorations
// that appear with each level. It sits on an area entry of the unlock order;
// the entry's first child is the area's content, so the line counts as open
// once that child is active.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

struct Goods;

class LevelMangament : public hb::Component {
 public:
  int32_t level = 0;
  std::vector<hb::Ref<hb::SceneObject>> unlocks;
  const Goods* goods = nullptr;
  float multiple = 1;
  std::vector<float> prices;
  int32_t titleIndex = 0;
  int32_t type = 0;
  std::string sprite;
  bool load = false;

  static constexpr int32_t kMaxLevel = 2;
  // The saved level is only taken while the restore window is open.
  static constexpr float kRestoreWindow = 3.0f;

  // A level up with no price (scene bindings). Stops at the top level, so a
  // second call in the same frame cannot read past the price list.
  void Upgrade();
  // The area's content is active: the line sells, saves and can be upgraded.
  bool AreaOpen() const;

  void OnCreate() override;
  void Start() override;
  void Update() override;

  // The product lines in the scene as the checkout prices them, and the open
  // lines' levels for the save record.
  static void RegisterHooks();
};
