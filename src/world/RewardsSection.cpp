// The ad service and its house ads (tips about the game), and the offline
// notice. The fortune wheels, boosts and ad breaks join the HUD.
#include "game/rewards/AdsManager.h"
#include "game/rewards/CheckInternet.h"
#include "platform/app/HouseAds.h"
#include "platform/ui/UiBuild.h"
#include "world/Sections.h"
#include "world/Sprites.h"
#include "world/Texts.h"

namespace world {
namespace {

using hb::Color;

// Every card is a tip a new player can use; the art is the game's own icons.
// The words come from the text table in the language the scene opens in.
std::vector<hb::ads::HouseAdCreative> HouseAdCreatives() {
  struct Card {
    const char* id;
    std::string sprite;
    uint32_t accent;
  };
  const Card cards[TextId::kTipCount] = {
      {"tip-harvest", ProductSprite(1), 0x7BC043},
      {"tip-stock", ProductSprite(2), 0xF37736},
      {"tip-checkout", "checkout", 0x4AA3DF},
      {"tip-money", "money", 0x3BB273},
      {"tip-pads", "lock", 0x9B6BD3},
      {"tip-slap", "sleep", 0x5C6BC0},
      {"tip-wheel", "coin", 0xF4B400},
      {"tip-level", "star", 0xE8505B},
  };
  std::vector<hb::ads::HouseAdCreative> out;
  for (int32_t i = 0; i < TextId::kTipCount; ++i)
    out.push_back({cards[i].id, SceneText(TextId::TipTitle(i)), SceneText(TextId::TipBody(i)), cards[i].sprite,
                   Color::Hex(cards[i].accent)});
  return out;
}

void BuildOfflineNotice() {
  hb::Canvas* canvas = hb::ui::MakeCanvas("NetworkCanvas", 30);
  hb::SceneObject* c = canvas->object();
  hb::Image* pill =
      hb::ui::MakeImage(c, "NoInternet", {0.5f, 1}, {0, -190}, {620, 84}, Color{0.72f, 0.16f, 0.16f, 0.9f}, {}, 42);
  pill->raycastTarget = false;
  Localise(hb::ui::MakeText(pill->object(), "Text", {0.5f, 0.5f}, {0, 0}, {580, 64}, "", 40, Color::Hex(0xFFF8EE),
                            hb::Fonts::Outlined()),
           TextId::kNoInternet, true);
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
