// HUD members of the headless state summary: icons in the air now and the
// texts the read-out shows, so a run can tell what the player saw.
#include "app/StateSections.h"
#include "game/rewards/EffectManager.h"
#include "game/ui/UIManager.h"

void WriteHudState(nlohmann::json& out) {
  out["flights"] = EffectManager::FlightsInAir();
  const UIManager* ui = UIManager::instance.get();
  if (!ui) return;
  auto text = [](const hb::Ref<hb::Text>& t) { return t ? t->text : std::string(); };
  out["hud"] = {{"money", text(ui->moneyText)}, {"level", text(ui->levelText)}, {"exp", text(ui->expText)}};
}
