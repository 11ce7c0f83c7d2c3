#include <gtest/gtest.h>

#include "game/ui/StartMainUI.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiSystem.h"

namespace {

// The bottom bar is hidden under the first-run wheel when the entrance
// starts; it used to slide to a rest read from a layout it never had, and
// came back off its place once the wheel closed.
TEST(StartMainUITest, ARectHiddenAtTheStartComesBackToItsOwnPlace) {
  hb::Engine e;
  hb::Canvas* canvas = hb::ui::MakeCanvas("MainUI");
  hb::RectTransform* shown = hb::ui::MakeRect(canvas->object(), "Shown", {0, 1}, {200, -100}, {100, 100});
  hb::RectTransform* hidden = hb::ui::MakeRect(canvas->object(), "Hidden", {0.5f, 0}, {0, 240}, {900, 160});
  hidden->object()->SetActive(false);
  auto* entrance = canvas->object()->AddComponent<StartMainUI>();
  entrance->rects[0] = shown;
  entrance->rects[6] = hidden;
  e.RunFor(3);
  hidden->object()->SetActive(true);
  hb::UiSystem::Get().Layout();
  const hb::Vec2 centre = hidden->screenRect.center();
  const hb::Vec2 screen = hb::UiSystem::Get().screenSize();
  EXPECT_NEAR(centre.x, screen.x / 2, 1);
  EXPECT_EQ(hidden->anchoredPosition.x, 0);
  EXPECT_EQ(hidden->anchoredPosition.y, 240);
}

}  // namespace
