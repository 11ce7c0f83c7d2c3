// The build order of the scenes. The gameplay scene is built in five sections;
// an asynchronous load runs one section a frame, so the loading bar moves.
#include "platform/core/Engine.h"
#include "platform/ui/JoystickView.h"
#include "world/MenuScenes.h"
#include "world/Sections.h"

namespace world {

void RegisterScenes(hb::Engine& engine) {
  engine.AddSceneToBuild({"splash", {[] { BuildSplashScene(); }}});
  engine.AddSceneToBuild({"MainMenu", {[] { BuildMainMenuScene(); }}});
  // The F1 debug panel and the on-screen stick ride along with the environment.
  engine.AddSceneToBuild({"Haybrook",
                          {[] {
                             BuildEnvironment();
                             BuildDebugPanel();
                             hb::JoystickView::Make();
                           },
                           [] { BuildGameSystems(); }, [] { BuildGoodsAndPlayer(); }, [] { BuildFarm(); },
                           [] {
                             BuildShop();
                             BuildRewards();
                             BuildHud();
                             BuildWheelsAndBoosts();
                             LinkFarm();
                             BuildPopups();
                             BuildGuides();
                             BuildEvents();  // its buttons join the HUD
                           },
                           [] {
                             BuildUnlockOrder();
                             BuildProductLines();
                             BuildPadMarkers();
                             BuildWorkers();
                           }}});
}

}  // namespace world
