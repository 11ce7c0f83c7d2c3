#pragma once
// The text table (English and Vietnamese) and the ids code and scenes use.
// A text id is a row's position in the table; keep these numbers stable.
#include <cstdint>
#include <string>

#include "game/shell/ExcelLanguage.h"

class LanguageManager;
namespace hb {
class Text;
class WorldText;
}  // namespace hb

namespace world {

// The table, made on first use and shared.
ExcelLanguagePtr TextTable();

// The scene's language service with the table and the game's four faces.
// Every scene builds one, so the menu and the splash speak the chosen
// language too.
LanguageManager* BuildLanguageManager();

// Gives a scene text a LaguageSetter for row `index`, so it shows that row in
// the current language and follows a switch.
void Localise(hb::Text* text, int32_t index, bool outline);
void Localise(hb::WorldText* text, int32_t index, bool outline);

// Row `index` in the chosen language (the "language" setting, as the
// language service reads it), for texts written once when the scene is built.
std::string SceneText(int32_t index);

namespace TextId {
// HUD
constexpr int32_t kMoney = 0;
constexpr int32_t kLevel = 1;
constexpr int32_t kExperience = 2;
constexpr int32_t kSettings = 3;
constexpr int32_t kSound = 4;
constexpr int32_t kMusic = 5;
constexpr int32_t kLanguage = 6;
constexpr int32_t kPause = 7;
constexpr int32_t kResume = 8;
constexpr int32_t kQuit = 9;
constexpr int32_t kReload = 10;
// Upgrade screen and its tabs (kinds 0 fields, 1 animals, 2 factories, 3 all)
constexpr int32_t kUpgrades = 11;
constexpr int32_t kTabFields = 12;
constexpr int32_t kTabAnimals = 13;
constexpr int32_t kTabFactories = 14;
constexpr int32_t kTabAll = 15;
// Level-up popup
constexpr int32_t kLevelUp = 16;
constexpr int32_t kCapacity = 17;
constexpr int32_t kReward = 18;
constexpr int32_t kClaim = 19;
constexpr int32_t kClaimTriple = 20;
constexpr int32_t kWatchAd = 21;
// Fortune wheel
constexpr int32_t kSpinTheWheel = 22;
constexpr int32_t kSpin = 23;
constexpr int32_t kClose = 24;
constexpr int32_t kLuckyWheel = 25;
// Help at a pad
constexpr int32_t kPadHelpTitle = 26;
constexpr int32_t kPadHelpOffer = 27;
constexpr int32_t kNoThanks = 28;
// Banners and hints
constexpr int32_t kTheftBanner = 29;
constexpr int32_t kSleepHint = 30;
constexpr int32_t kSlap = 31;
constexpr int32_t kZombieBanner = 32;
constexpr int32_t kAdBreakIn = 33;
// Ids fixed by the game's code
constexpr int32_t kFreeSpinPrize = 34;     // the free-spin sector of the wheel
constexpr int32_t kFreeSpinButton = 35;    // the free button while a free spin is ready
constexpr int32_t kUpgradeLevelWord = 42;  // "<word>: <level>" on an upgrade row
constexpr int32_t kUpgradeLocked = 43;     // price text of a row whose line is still locked
constexpr int32_t kIncomeBoostName = 55;
constexpr int32_t kSpeedBoostName = 56;
// Rows 36 … 41 and 44 … 54, 57 … follow below.
constexpr int32_t kMax = 36;
constexpr int32_t kDeliveryCar = 37;
constexpr int32_t kDrive = 38;
constexpr int32_t kFuel = 39;
constexpr int32_t kCarOffer = 40;
constexpr int32_t kUnlockAtLevel = 41;
constexpr int32_t kTapToPlay = 44;
constexpr int32_t kPlay = 45;
constexpr int32_t kLoading = 46;
constexpr int32_t kPrivacyTitle = 47;
constexpr int32_t kPrivacyBody = 48;
constexpr int32_t kPrivacyPolicy = 49;
constexpr int32_t kTermsOfUse = 50;
constexpr int32_t kAccept = 51;
constexpr int32_t kRateUs = 52;
constexpr int32_t kVersion = 53;
constexpr int32_t kNewAreaUnlocked = 54;
constexpr int32_t kIncomeBoost = 57;
constexpr int32_t kSpeedBoost = 58;
constexpr int32_t kBoostOffer = 59;
// Product titles: row 60 + (goods id − 1), goods ids 1 … 9.
constexpr int32_t kFirstProductTitle = 60;
constexpr int32_t ProductTitle(int32_t goodsId) { return kFirstProductTitle + goodsId - 1; }
constexpr int32_t kProductCount = 9;
// Workers, shop and checkout
constexpr int32_t kHireWorker = 69;
constexpr int32_t kHireCashier = 70;
constexpr int32_t kHireShipper = 71;
constexpr int32_t kShop = 72;
constexpr int32_t kCheckout = 73;
constexpr int32_t kSleeping = 74;
constexpr int32_t kWakeUp = 75;
constexpr int32_t kFull = 76;
constexpr int32_t kOutOfStock = 77;
constexpr int32_t kNotEnoughMoney = 78;
constexpr int32_t kAdNotReady = 79;
constexpr int32_t kResetProgress = 80;
constexpr int32_t kResetConfirm = 81;
constexpr int32_t kYes = 82;
constexpr int32_t kNo = 83;
constexpr int32_t kOn = 84;
constexpr int32_t kOff = 85;
constexpr int32_t kEnglish = 86;
constexpr int32_t kVietnamese = 87;
constexpr int32_t kFreeSpinIn = 88;
constexpr int32_t kZombieSleep = 89;
constexpr int32_t kStealAlert = 90;
// Screens before the game, the shop's sign and the plain read-out
constexpr int32_t kSplashTagline = 91;
constexpr int32_t kMenuTagline = 92;
constexpr int32_t kPlayButton = 93;
constexpr int32_t kShopSign = 94;
constexpr int32_t kLevelShort = 95;  // in front of the level number, "Lv 3"
// The language switch's label: the name of the language now in use.
constexpr int32_t kLanguageName = 96;
// The offline notice of the reward flights.
constexpr int32_t kNoInternet = 97;
// The title menu's button that starts over (it asks with kResetConfirm).
constexpr int32_t kNewGame = 98;
// Shown in the game when the data folder cannot be used.
constexpr int32_t kSaveUnavailable = 99;
constexpr int32_t kSnore = 100;  // over a sleeping character
// The house ads' tips: title, then body, for each of the eight cards.
constexpr int32_t kFirstTip = 101;
constexpr int32_t kTipCount = 8;
constexpr int32_t TipTitle(int32_t tip) { return kFirstTip + 2 * tip; }
constexpr int32_t TipBody(int32_t tip) { return kFirstTip + 2 * tip + 1; }
// The newcomer's hints, over the player's head in the first minutes.
constexpr int32_t kHintPad = 117;
constexpr int32_t kHintPlant = 118;
constexpr int32_t kHintGrowing = 119;
constexpr int32_t kHintHarvest = 120;
constexpr int32_t kHintPickUp = 121;
constexpr int32_t kHintShelf = 122;
constexpr int32_t kHintCheckout = 123;
constexpr int32_t kHintMoney = 124;
// The house ad card's own words ({0} in kAdCloseIn: the seconds left).
constexpr int32_t kAdBadge = 125;
constexpr int32_t kAdClose = 126;
constexpr int32_t kAdCloseIn = 127;
constexpr int32_t kAdCollect = 128;
constexpr int32_t kAdWatchToEnd = 129;
constexpr int32_t kAdRewardEarned = 130;
constexpr int32_t kAdContinues = 131;
constexpr int32_t kCashierNapHint = 132;
constexpr int32_t kFarmerNapHint = 133;
// The sign that goes up in front of the shop once its checkout opens.
constexpr int32_t kOpenSign = 134;
constexpr int32_t kCount = 135;
}  // namespace TextId

}  // namespace world
