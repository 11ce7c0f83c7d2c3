// The ad service and its house ads (tips about the game), and the offline
// notice. The fortune wheels, boosts and ad breaks join the HUD.
#include "game/rewards/AdsManager.h"
#include "game/rewards/CheckInternet.h"
#include "platform/app/HouseAds.h"
#include "platform/ui/UiBuild.h"
#include "world/Sections.h"
#include "world/Sprites.h"

namespace world {
namespace {

using hb::Color;

// Every card is a tip a new player can use; the art is the game's own icons.
std::vector<hb::ads::HouseAdCreative> HouseAdCreatives() {
  return {
      {"tip-harvest", "Fresh from the field",
       "Stand still on a ripe field to harvest it,\nthen carry the crop to its shelf.", ProductSprite(1),
       Color::Hex(0x7BC043)},
      {"tip-stock", "Keep the shelves full", "Walk into a shelf to unload every\nmatching item you carry.",
       ProductSprite(2), Color::Hex(0xF37736)},
      {"tip-checkout", "Serve the line", "Stand at the checkout mat and the\ncustomers pay one after the other.",
       "checkout", Color::Hex(0x4AA3DF)},
      {"tip-money", "Pick up your earnings", "Walk over the money pile beside the\ncheckout to collect it.", "money",
       Color::Hex(0x3BB273)},
      {"tip-pads", "Open new areas", "Stand on the offered pad to pay it off\nand open the next part of the village.",
       "lock", Color::Hex(0x9B6BD3)},
      {"tip-slap", "Wake your workers", "Hired hands doze off now and then.\nWalk up and give them a SLAP!", "sleep",
       Color::Hex(0x5C6BC0)},
      {"tip-wheel", "Spin the lucky wheel", "A free spin every 10 minutes: money,\nexperience or a 150-second boost.",
       "coin", Color::Hex(0xF4B400)},
      {"tip-level", "Level up", "Each level lets you carry one more\nitem on your stack.", "star",
       Color::Hex(0xE8505B)},
  };
}

void BuildOfflineNotice() {
  hb::Canvas* canvas = hb::ui::MakeCanvas("NetworkCanvas", 30);
  hb::SceneObject* c = canvas->object();
  hb::Image* pill =
      hb::ui::MakeImage(c, "NoInternet", {0.5f, 1}, {0, -190}, {620, 84}, Color{0.72f, 0.16f, 0.16f, 0.9f}, {}, 42);
  pill->raycastTarget = false;
  hb::ui::MakeText(pill->object(), "Text", {0.5f, 0.5f}, {0, 0}, {580, 64}, "No internet connection", 40,
                   Color::Hex(0xFFF8EE), hb::Fonts::Outlined());
  pill->object()->SetActive(false);
  auto* check = hb::Engine::Get().CreateObject("CheckInternet")->AddComponent<CheckInternet>();
  check->checkInterval = 5;
  check->noInternetUI = pill->object();
}

}  // namespace

void BuildRewards() {
  EnsureSprites();
  hb::ads::HouseAds::Get().creatives = HouseAdCreatives();
  hb::Engine::Get().CreateObject("AdsManager")->AddComponent<AdsManager>();
  BuildOfflineNotice();
}

}  // namespace world
