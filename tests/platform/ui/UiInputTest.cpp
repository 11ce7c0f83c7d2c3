// Pointer input through the UI: hit testing, clicks, sliders, scroll lists.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiSystem.h"

using namespace hb;

namespace {

class UiInput : public ::testing::Test {
 protected:
  Engine e;
  Canvas* canvas = nullptr;
  void SetUp() override {
    Input::Get().SetScreenSize({1080, 1920});  // scale 1: canvas units are pixels
    canvas = ui::MakeCanvas("hud");
  }
  Input& in() { return Input::Get(); }
  void Frame() { e.Frame(1.0 / 60); }
  // Window pixels (y down) of a canvas point given from the centre, y up.
  Vec2 At(float x, float y) { return {540 + x, 960 - y}; }
  void Tap(Vec2 p) {
    in().InjectPointerDown(p);
    Frame();
    in().InjectPointerUp(p);
    Frame();
  }
  Button* MakeButton(const char* name, Vec2 pos, Vec2 size, int* counter) {
    Button* b = ui::MakeButton(canvas->object(), name, {0.5f, 0.5f}, pos, size, {1, 1, 1, 1}, "");
    b->AddListener([counter] { ++*counter; });
    return b;
  }
};

}  // namespace

TEST_F(UiInput, TopmostButtonTakesTheClickAndNonInteractableSwallowsIt) {
  int below = 0, above = 0;
  MakeButton("below", {0, 0}, {400, 200}, &below);
  Button* top = MakeButton("above", {150, 0}, {400, 200}, &above);  // overlaps the right half
  Frame();

  Tap(At(100, 0));  // in both: the later one is drawn on top
  EXPECT_EQ(above, 1);
  EXPECT_EQ(below, 0);
  Tap(At(-150, 0));  // only in the lower one
  EXPECT_EQ(below, 1);
  Tap(At(600, 600));  // in neither
  EXPECT_EQ(above + below, 2);

  top->interactable = false;
  Frame();
  Tap(At(100, 0));  // the disabled button still takes the press, and fires nothing
  EXPECT_EQ(above, 1);
  EXPECT_EQ(below, 1);
  EXPECT_EQ(top->clickCount, 1);

  // Deactivated, it no longer covers the one below.
  top->object()->SetActive(false);
  Frame();
  Tap(At(100, 0));
  EXPECT_EQ(below, 2);
}

TEST_F(UiInput, PressFeedbackAndReleaseOutsideCancels) {
  int clicks = 0;
  Button* b = MakeButton("b", {0, 0}, {400, 200}, &clicks);
  Frame();
  in().InjectPointerDown(At(0, 0));
  Frame();
  EXPECT_TRUE(b->isPressed);
  // Drawn smaller and darker while held.
  const UiQuad& q = UiSystem::Get().drawList.quads.back();
  EXPECT_LT(q.max.x - q.min.x, 400);
  EXPECT_LT(q.color.r, 1);
  in().InjectPointerMove(At(0, 500));
  Frame();
  EXPECT_FALSE(b->isPressed);
  in().InjectPointerUp(At(0, 500));
  Frame();
  EXPECT_EQ(clicks, 0);
  // Coming back over it before letting go clicks.
  in().InjectPointerDown(At(0, 0));
  Frame();
  in().InjectPointerMove(At(0, 500));
  Frame();
  in().InjectPointerMove(At(10, 10));
  Frame();
  in().InjectPointerUp(At(10, 10));
  Frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiInput, ImagePanelBlocksButtonsBehindIt) {
  int clicks = 0;
  MakeButton("b", {0, 0}, {400, 200}, &clicks);
  Image* popup = ui::MakeImage(canvas->object(), "popup", {0.5f, 0.5f}, {0, 0}, {800, 800}, {0, 0, 0, 0.5f});
  Frame();
  EXPECT_TRUE(UiSystem::Get().IsPointerOverUi(At(0, 0)));
  Tap(At(0, 0));
  EXPECT_EQ(clicks, 0);
  popup->raycastTarget = false;
  Frame();
  Tap(At(0, 0));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(UiSystem::Get().IsPointerOverUi(At(500, 900)));
}

TEST_F(UiInput, SliderFollowsThePointerWithinItsRange) {
  Slider* s = ui::MakeSlider(canvas->object(), "s", {0.5f, 0.5f}, {0, 0}, {400, 40}, {0.2f, 0.2f, 0.2f, 1},
                             {0, 1, 0, 1});
  std::vector<float> seen;
  s->onValueChanged.push_back([&](float v) { seen.push_back(v); });
  Frame();
  in().InjectPointerDown(At(-100, 0));  // a quarter from the left
  Frame();
  EXPECT_NEAR(s->value, 0.25f, 1e-3f);
  in().InjectPointerMove(At(500, 300));  // dragged past the right end, off the slider
  Frame();
  EXPECT_FLOAT_EQ(s->value, 1.0f);
  in().InjectPointerUp(At(500, 300));
  Frame();
  EXPECT_EQ(seen.size(), 2u);
  // The fill reaches the value, the handle sits on it.
  auto* fill = s->fillRect->GetComponent<RectTransform>();
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 1.0f);
  EXPECT_NEAR(fill->screenRect.max.x, 740, 1e-3f);

  s->interactable = false;
  in().InjectPointerDown(At(-200, 0));
  Frame();
  in().InjectPointerUp(At(-200, 0));
  Frame();
  EXPECT_FLOAT_EQ(s->value, 1.0f);
  s->SetValue(-3);
  EXPECT_FLOAT_EQ(s->value, 0.0f);
}

TEST_F(UiInput, ScrollListDragsClampsClicksAndScrollsToTop) {
  // A 300-high viewport over ten 100-high rows with 10 spacing and 10 padding.
  ScrollList* list = ui::MakeScrollList(canvas->object(), "list", {0.5f, 0.5f}, {0, 0}, {400, 300}, {0, 0, 0, 1});
  list->spacing = 10;
  list->paddingTop = list->paddingBottom = 10;
  int rowClicks[10] = {};
  for (int i = 0; i < 10; ++i) {
    Button* b = ui::MakeButton(list->content.get(), "row", {0.5f, 1}, {0, 0}, {380, 100}, {1, 1, 1, 1}, "");
    b->AddListener([&rowClicks, i] { ++rowClicks[i]; });
  }
  Frame();
  EXPECT_FLOAT_EQ(list->contentHeight, 10 + 10 * 100 + 9 * 10 + 10);
  EXPECT_FLOAT_EQ(list->maxScroll(), 1110 - 300);

  // A tap on the first row clicks it.
  Tap(At(0, 150 - 10 - 50));
  EXPECT_EQ(rowClicks[0], 1);

  // A drag that starts on a row scrolls and does not click.
  in().InjectPointerDown(At(0, 0));
  Frame();
  for (int k = 1; k <= 4; ++k) {
    in().InjectPointerMove(At(0, k * 50.0f));  // finger up: content up
    Frame();
  }
  in().InjectPointerUp(At(0, 200));
  list->velocity = 0;  // look at the drag alone
  Frame();
  EXPECT_NEAR(list->scroll, 200, 1e-3f);
  for (int c : rowClicks) EXPECT_LE(c, 1);
  EXPECT_EQ(rowClicks[0] + rowClicks[1] + rowClicks[2], 1);
  // The second row's top now sits 200 higher, above the viewport top.
  auto* row1 = list->content->child(1)->GetComponent<RectTransform>();
  EXPECT_NEAR(row1->screenRect.max.y, 960 + 150 - 120 + 200, 1e-2f);
  // Rows scrolled out of view are clipped out of hit testing.
  Tap(At(0, 200));
  EXPECT_EQ(rowClicks[0], 1);

  // Far past the end clamps.
  in().InjectPointerDown(At(0, -140));
  Frame();
  in().InjectPointerMove(At(0, 2000));
  Frame();
  in().InjectPointerUp(At(0, 2000));
  Frame();
  EXPECT_FLOAT_EQ(list->scroll, list->maxScroll());

  // A flick keeps coasting after release and comes to rest inside the range.
  list->ScrollToTop();
  Frame();
  in().InjectPointerDown(At(0, -100));
  Frame();
  in().InjectPointerMove(At(0, -60));
  Frame();
  in().InjectPointerMove(At(0, -20));
  Frame();
  in().InjectPointerUp(At(0, -20));
  Frame();
  float released = list->scroll;
  e.RunFor(2.0);
  EXPECT_GT(list->scroll, released + 1);
  EXPECT_LE(list->scroll, list->maxScroll());
  EXPECT_FLOAT_EQ(list->velocity, 0);

  list->ScrollToTop();
  Frame();
  EXPECT_FLOAT_EQ(list->scroll, 0);
  auto* row0 = list->content->child(0)->GetComponent<RectTransform>();
  EXPECT_NEAR(row0->screenRect.max.y, 960 + 150 - 10, 1e-2f);
}

// A run that draws nothing builds no pictures, yet a press on a button still
// lands (replayed input drives the headless game through the same hits).
TEST_F(UiInput, UndrawnFramesKeepTheHitsWithoutThePictures) {
  int clicks = 0;
  MakeButton("play", {0, 0}, {400, 200}, &clicks);
  e.framesDrawn = false;
  Frame();
  EXPECT_TRUE(UiSystem::Get().drawList.quads.empty());
  Tap(At(0, 0));
  EXPECT_EQ(clicks, 1);
  e.framesDrawn = true;
  Frame();
  EXPECT_FALSE(UiSystem::Get().drawList.quads.empty());
  Tap(At(0, 0));
  EXPECT_EQ(clicks, 2);
}
