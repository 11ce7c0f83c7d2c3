// The ad service and its house ads (tips about the game), and the offline
// notice. The fortune wheels, boosts and ad breaks join the HUD.
#include "game/rewards/AdsManager.h"
#include "game/rewards/CheckInternet.h"
#include "game/shell/LanguageManager.h"
#include "platform/app/HouseAds.h"
#include "platform/ui/UiBuild.h"
#include "world/Sections.h"
#include "world/Sprites.h"
#include "world/Texts.h"

namespace world {
namespace {

using hb::Color;

// Every card is a tip a new player can use; the art is the game's own icons.
struct Card {
  const char* id;
  uint32_t accent;
};
const Card kCards[TextId::kTipCount] = {
    {"tip-harvest", 0x7BC043}, {"tip-stock", 0xF37736}, {"tip-checkout", 0x4AA3DF}, {"tip-money", 0x3BB273},
    {"tip-pads", 0x9B6BD3},    {"tip-slap", 0x5C6BC0},  {"tip-wheel", 0xF4B400},    {"tip-level", 0xE8505B},
};

std::vector<hb::ads::HouseAdCreative> HouseAdCreatives() {
  const std::string sprites[TextId::kTipCount] = {ProductSprite(1), ProductSprite(2), "checkout", "money",
                                                  "lock",           "sleep",          "coin",     "star"};
  std::vector<hb::ads::HouseAdCreative> out;
  for (int32_t i = 0; i < TextId::kTipCount; ++i)
    out.push_back({kCards[i].id, SceneText(TextId::TipTitle(i)), SceneText(TextId::TipBody(i)), sprites[i],
                   Color::Hex(kCards[i].accent)});
  return out;
}

// The card's words in the language in use when it is shown, so a switch
// during play shows on the next ad.
void LocaliseHouseAd(const hb::ads::HouseAdCreative& creative, hb::ads::HouseAdWords& w) {
  const LanguageManager* lm = LanguageManager::instance.get();
  if (!lm) return;
  for (int32_t i = 0; i < TextId::kTipCount; ++i)
    if (creative.id == kCards[i].id) {
      w.title = lm->GetText(TextId::TipTitle(i));
      w.body = lm->GetText(TextId::TipBody(i));
    }
  w.ad = lm->GetText(TextId::kAdBadge);
  w.close = lm->GetText(TextId::kAdClose);
  w.closeIn = lm->GetText(TextId::kAdCloseIn);
  w.collect = lm->GetText(TextId::kAdCollect);
  w.watchToEnd = lm->GetText(TextId::kAdWatchToEnd);
  w.rewardEarned = lm->GetText(TextId::kAdRewardEarned);
  w.continues = lm->GetText(TextId::kAdContinues);
  w.font = lm->FontFor(false);
}

// Rebuilds the banner in the new language when the player switches.
class HouseAdLanguage : public hb::Component {
 public:
  void Update() override {
    const LanguageManager* lm = LanguageManager::instance.get();
    if (!lm) return;
    if (lm->language != shown_) {
      if (shown_ >= 0) hb::ads::HouseAds::Get().RefreshWords();
      shown_ = lm->language;
    }
  }

 private:
  float shown_ = -1;
};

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
  auto& house = hb::ads::HouseAds::Get();
  house.creatives = HouseAdCreatives();
  house.localise = LocaliseHouseAd;
  hb::Engine::Get().CreateObject("HouseAdLanguage")->AddComponent<HouseAdLanguage>();
  hb::Engine::Get().CreateObject("AdsManager")->AddComponent<AdsManager>();
  BuildOfflineNotice();
}

}  // namespace world
