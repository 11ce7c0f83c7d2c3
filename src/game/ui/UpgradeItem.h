#pragma once
// One row of the upgrade screen: the product's picture and name, the next
// level, the price and a buy button. A row stays locked until its line's
// area is open, because only open lines are saved: an upgrade bought earlier
// would be gone at the next start.
#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class LevelMangament;

class UpgradeItem : public hb::Component {
 public:
  hb::Ref<LevelMangament> levelMangament;
  hb::Ref<hb::Text> title;
  hb::Ref<hb::Text> price;
  hb::Ref<hb::Text> level;
  hb::Ref<hb::Image> image;
  hb::Ref<hb::Image> btnIcon;
  hb::Ref<hb::Button> upgradeBtn;
  std::string money = "coin";
  std::string locked = "lock";
  hb::Ref<hb::SceneObject> bg;

  // Language rows: the word before the level number, the price of a locked row.
  static constexpr int kLevelWord = 42;
  static constexpr int kLockedPrice = 43;

  // The buy button: pays the next price and raises the line. The button's
  // state is the guard on price; the level is checked here so that two taps
  // in one frame cannot pay twice or read past the price list.
  void Upgrade();

  void Update() override;
};
