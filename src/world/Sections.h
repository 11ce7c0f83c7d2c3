#pragma once
// The gameplay scene is built in sections, each in its own file, in this order.
// Every section adds its objects to the scene being built; cross-section links
// are looked up by name or tag after all sections ran (Link* functions).
#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/RectTransform.h"

namespace world {

// The numbers of the world plan in one place (positions, prices, times).
struct HaybrookLayout;

// Ground, roads, buildings, trees, houses, decoration, lights and cameras.
void BuildEnvironment();
// Game state, save, sound, texts: GameManager, DataManager, ResetGameManager,
// SoundManager, LanguageManager.
void BuildGameSystems();
// Goods, piles, shelves and the player.
void BuildGoodsAndPlayer();
// Checkouts, money piles, customers' waypoints, the spawner.
void BuildShop();
// The ad service with its house ads, and the offline notice.
void BuildRewards();
// The fortune wheels, the boost and wheel buttons, the ad-break panel and the
// idle countdown; after the HUD, which they join.
void BuildWheelsAndBoosts();
// The HUD, the pause panel, the reward flights and their effect templates.
void BuildHud();
// In a wide window the HUD is one row along the top: the middle of its free
// stretch between the money counter and the round buttons, anchored at the
// window's top centre, in the units of an unscaled 1080 × 1920 canvas (a
// piece shown there while driving sits in the HUD's band, not over the world).
hb::Vec2 WideHudRowGap();
// Upright, the badge's row has a free stretch too, between the experience bar
// and the round buttons down the right edge: its middle, in the same units,
// and how wide it is.
hb::Vec2 UprightHudRowGap();
float UprightHudRowRoom();
// A reward icon as the flights copy it: a soft glow (child 0) and the picture
// (child 1), neither taking presses.
hb::Template RewardIcon(const std::string& name, const std::string& sprite, hb::Color glow);
// Fields, pens, factories and their piles (FarmLayout.h).
void BuildFarm();
// After the HUD: hands it the farm's progress ring.
void LinkFarm();
// The area entries of the unlock order with their pads, gathering what the
// sections before built; the focus camera. Runs last.
void BuildUnlockOrder();
// The hired help inside the entries that hire it, the slap buttons and the
// nap hint. After the unlock order.
void BuildWorkers();
// One more farm worker serving `tagFarm`, dressed as the field hand, standing
// at `at` under `parent` (the benchmark's larger crew).
hb::SceneObject* BuildExtraFarmWorker(const std::string& tagFarm, hb::SceneObject* parent, hb::Vec3 at);
// Debug content (the test pad that opens everything); set before loading.
extern bool debugContent;

// The popups over the HUD: level-up, the upgrade screen, the theft banner.
// Needs the HUD.
void BuildPopups();
// The guide arrow at the player's feet and the money piles' edge markers.
void BuildGuides();
// Product lines on the entries that open a shelf. Needs the unlock order.
void BuildProductLines();
// A pulsing ring and an edge marker on every pad. Needs the unlock order.
void BuildPadMarkers();
// The sliding panel of a popup canvas.
hb::RectTransform* UIManagerPanel(hb::SceneObject* canvas);
// The workplace events: the delivery car and the zombie.
void BuildEvents();

// Registers "splash" (0), "MainMenu" (1) and "Haybrook" (2) with the engine.
void RegisterScenes(hb::Engine& engine);

}  // namespace world
