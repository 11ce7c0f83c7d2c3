#include "world/SaveNotice.h"

#include "platform/store/SettingsStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuild.h"
#include "world/Texts.h"

namespace world {

void BuildSaveNotice() {
  if (hb::SettingsStore::Get().problem().empty())
    return;
  // Along the bottom edge, clear of the player and the HUD; it never takes a
  // press.
  hb::Canvas *canvas = hb::ui::MakeCanvas("SaveNoticeCanvas", 40);
  auto *pill = hb::ui::MakeImage(canvas->object(), "SaveNotice", {0.5f, 0},
                                 {0, 90}, {960, 96},
                                 hb::Color{0.55f, 0.12f, 0.1f, 0.82f}, {}, 48);
  pill->raycastTarget = false;
  auto *text =
      hb::ui::MakeText(pill->object(), "Text", {0.5f, 0.5f}, {0, 0}, {920, 80},
                       "", 40, hb::Color::Hex(0xFFF8EE), hb::Fonts::Plain());
  Localise(text, TextId::kSaveUnavailable, false);
}

} // namespace world
