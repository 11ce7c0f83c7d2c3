// Rect anchoring, the canvas's mapping to screen pixels, and what the UI
// system hands the renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiSystem.h"

using namespace hb;

namespace {

void ExpectRect(const UiRect& r, Vec2 mn, Vec2 mx, const std::string& what) {
  EXPECT_NEAR(r.min.x, mn.x, 1e-3f) << what;
  EXPECT_NEAR(r.min.y, mn.y, 1e-3f) << what;
  EXPECT_NEAR(r.max.x, mx.x, 1e-3f) << what;
  EXPECT_NEAR(r.max.y, mx.y, 1e-3f) << what;
}

}  // namespace

TEST(RectTransform, AnchorsAndPivotsPlaceTheRect) {
  const UiRect parent{{0, 0}, {1000, 500}};
  struct Case {
    const char* name;
    Vec2 aMin, aMax, pivot, pos, size;
    Vec2 mn, mx;
  };
  const Case cases[] = {
      {"centre", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {450, 225}, {550, 275}},
      {"centre moved", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, -20}, {100, 50}, {460, 205}, {560, 255}},
      {"bottom-left pivot", {0, 0}, {0, 0}, {0, 0}, {20, 30}, {100, 50}, {20, 30}, {120, 80}},
      {"top-right inset", {1, 1}, {1, 1}, {1, 1}, {-20, -10}, {100, 50}, {880, 440}, {980, 490}},
      {"top-centre pivot", {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, 0}, {200, 100}, {400, 400}, {600, 500}},
      {"stretch all", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0}, {1000, 500}},
      {"stretch inset", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -20}, {20, 10}, {980, 490}},
      {"stretch width, top bar", {0, 1}, {1, 1}, {.5f, 1}, {0, -5}, {-100, 80}, {50, 415}, {950, 495}},
      {"half anchors, offset pivot", {0.25f, 0}, {0.75f, 0.5f}, {0, 0}, {10, 10}, {0, 0}, {260, 10}, {760, 260}},
  };
  Engine e;
  SceneObject* o = e.CreateObject("r");
  auto* rt = o->AddComponent<RectTransform>();
  for (const Case& c : cases) {
    rt->anchorMin = c.aMin;
    rt->anchorMax = c.aMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.pos;
    rt->sizeDelta = c.size;
    ExpectRect(rt->RectIn(parent), c.mn, c.mx, c.name);
  }
}

class UiFixture : public ::testing::Test {
 protected:
  Engine e;
  void SetScreen(Vec2 s) { Input::Get().SetScreenSize(s); }
  UiSystem& ui() { return UiSystem::Get(); }
};

TEST_F(UiFixture, OverlayScalesByTheShorterSideInPortraitAndLandscape) {
  struct Case {
    Vec2 screen;
    float scale;
  };
  for (Case c : {Case{{720, 1280}, 720.0f / 1080}, Case{{1280, 720}, 720.0f / 1080}, Case{{1080, 1920}, 1.0f},
                 Case{{2160, 3840}, 2.0f}}) {
    SetScreen(c.screen);
    Canvas* canvas = ui::MakeCanvas("hud");
    // A corner badge: top-right, 200 × 100 reference pixels, 20 in from both edges.
    RectTransform* badge = ui::MakeRect(canvas->object(), "badge", {1, 1}, {-20, -20}, {200, 100}, {1, 1});
    e.Frame(1.0 / 60);
    float s = c.scale;
    EXPECT_NEAR(canvas->scaleFactor, s, 1e-5f);
    ExpectRect(badge->screenRect, {c.screen.x - 220 * s, c.screen.y - 120 * s},
               {c.screen.x - 20 * s, c.screen.y - 20 * s}, "badge at " + std::to_string(int(c.screen.x)));
    // An overlay's world units are screen pixels: the position is the pivot on screen.
    Vec3 p = badge->object()->transform.position();
    EXPECT_NEAR(p.x, c.screen.x - 20 * s, 1e-2f);
    EXPECT_NEAR(p.y, c.screen.y - 20 * s, 1e-2f);
    e.DestroyImmediate(canvas->object());
  }
}

TEST_F(UiFixture, MovingTheTransformOrTheAnchoredPositionKeepsBothInStep) {
  SetScreen({1080, 1920});
  Canvas* canvas = ui::MakeCanvas("hud");
  RectTransform* panel = ui::MakeRect(canvas->object(), "panel", {0.5f, 0.5f}, {0, 0}, {400, 300});
  e.Frame(1.0 / 60);
  EXPECT_NEAR(panel->object()->transform.position().y, 960, 1e-3f);

  // A move tween writes the world position (screen pixels) ...
  panel->object()->transform.SetPosition({540, 1460, 0});
  e.Frame(1.0 / 60);
  EXPECT_NEAR(panel->anchoredPosition.y, 500, 1e-3f);
  EXPECT_NEAR(panel->screenRect.min.y, 1310, 1e-3f);

  // ... an anchored-position tween writes the anchored position.
  panel->anchoredPosition = {0, -1920};
  e.Frame(1.0 / 60);
  EXPECT_NEAR(panel->object()->transform.position().y, 960 - 1920, 1e-3f);

  // A rect placed by position before it was ever laid out keeps that place.
  RectTransform* icon = ui::MakeRect(canvas->object(), "icon", {0.5f, 0.5f}, {0, 0}, {50, 50});
  icon->object()->transform.SetPosition({100, 200, 0});
  e.Frame(1.0 / 60);
  EXPECT_NEAR(icon->screenRect.center().x, 100, 1e-3f);
  EXPECT_NEAR(icon->screenRect.center().y, 200, 1e-3f);
}

TEST_F(UiFixture, WorldToScreenGoesThroughTheMainCameraIntoUiPixels) {
  SetScreen({800, 600});
  SceneObject* cam = e.CreateObject("cam");
  cam->AddComponent<Camera>();
  cam->transform.SetPosition({0, 0, -10});
  cam->transform.LookAt({0, 0, 0});
  e.Frame(1.0 / 60);
  Vec3 centre = ui().WorldToScreenPoint({0, 0, 0});
  EXPECT_NEAR(centre.x, 400, 0.5f);
  EXPECT_NEAR(centre.y, 300, 0.5f);
  EXPECT_NEAR(centre.z, 10, 1e-3f);
  // Above the look point is higher on the screen: larger UI y (y up).
  Vec3 above = ui().WorldToScreenPoint({0, 1, 0});
  EXPECT_GT(above.y, 300 + 10);
  EXPECT_NEAR(above.x, 400, 0.5f);
  // Behind the camera reads as behind.
  EXPECT_LT(ui().WorldToScreenPoint({0, 0, -20}).z, 0);
  // A HUD marker placed at the projected point lands on it.
  Canvas* canvas = ui::MakeCanvas("hud");
  RectTransform* marker = ui::MakeRect(canvas->object(), "marker", {0.5f, 0.5f}, {0, 0}, {10, 10});
  marker->object()->transform.SetPosition({above.x, above.y, 0});
  e.Frame(1.0 / 60);
  EXPECT_NEAR(marker->screenRect.center().y, above.y, 1e-2f);
}

TEST_F(UiFixture, DrawListCarriesSpritesFillsTintsAndClipsInTreeOrder) {
  SetScreen({1080, 1920});
  ui().atlas.Add("dot", 8, 8, [](Painter& p) { p.Fill(Shapes::Circle({4, 4}, 3), {1, 1, 1, 1}); });
  Canvas* canvas = ui::MakeCanvas("hud");
  Image* bar = ui::MakeImage(canvas->object(), "bar", {0.5f, 0.5f}, {0, 0}, {400, 40}, {0, 1, 0, 1}, "dot");
  bar->fillMethod = ImageFill::Horizontal;
  bar->fillAmount = 0.25f;
  Button* b = ui::MakeButton(canvas->object(), "button", {0.5f, 0.5f}, {0, -300}, {300, 100}, {1, 1, 1, 1}, "");
  b->interactable = false;
  Image* empty = ui::MakeImage(canvas->object(), "empty", {0.5f, 0.5f}, {0, 300}, {100, 100}, {1, 1, 1, 1});
  empty->fillMethod = ImageFill::Radial;
  empty->fillAmount = 0;  // nothing to draw
  e.Frame(1.0 / 60);
  const UiDrawList& list = ui().drawList;
  ASSERT_EQ(list.quads.size(), 2u);
  const UiQuad& q = list.quads[0];
  EXPECT_EQ(q.fill, UiFill::Horizontal);
  EXPECT_FLOAT_EQ(q.fillAmount, 0.25f);
  EXPECT_EQ(q.image, ui().atlas.page());
  EXPECT_EQ(q.uvMin, ui().atlas.Find("dot")->uvMin);
  EXPECT_NEAR(q.min.x, 340, 1e-3f);  // window pixels, y down
  EXPECT_NEAR(q.min.y, 940, 1e-3f);
  // The disabled button is greyed.
  EXPECT_LT(list.quads[1].color.r, 0.9f);
  EXPECT_LT(list.quads[1].color.a, 1.0f);

  // A scroll list clips its content.
  ScrollList* sl = ui::MakeScrollList(canvas->object(), "list", {0.5f, 0.5f}, {0, 600}, {400, 200}, {0, 0, 0, 0.5f});
  ui::MakeImage(sl->content.get(), "row", {0.5f, 1}, {0, 0}, {380, 100}, {1, 0, 0, 1});
  e.Frame(1.0 / 60);
  ASSERT_EQ(list.clips.size(), 1u);
  EXPECT_EQ(list.quads.back().clipIndex, 0);
  EXPECT_EQ(list.quads[list.quads.size() - 2].clipIndex, -1);  // the list's own background is not clipped
}

// Canvases are drawn world ones first (under the HUD), then by sorting order,
// those of the same order in the order they were made.
TEST_F(UiFixture, CanvasesDrawWorldOnesFirstThenBySortingOrder) {
  SetScreen({800, 600});
  SceneObject* cam = e.CreateObject("cam");
  cam->AddComponent<Camera>();
  cam->transform.SetPosition({0, 0, -10});
  cam->transform.LookAt({0, 0, 0});
  const int orders[] = {2, 0, 1, 0, -1, 0};
  for (int i = 0; i < 6; ++i) {
    Canvas* c = ui::MakeCanvas("c" + std::to_string(i), orders[i]);
    ui::MakeImage(c->object(), "i", {0.5f, 0.5f}, {0, 0}, {10, 10}, {float(i) / 10, 1, 1, 1});
  }
  Canvas* world = ui::MakeCanvas("world", 5);
  world->mode = CanvasMode::World;
  world->object()->GetComponent<RectTransform>()->sizeDelta = {2, 2};
  world->object()->transform.localPosition = {0, 0, 0};  // in front of the camera
  world->object()->transform.localScale = {0.01f, 0.01f, 0.01f};
  ui::MakeImage(world->object(), "i", {0.5f, 0.5f}, {0, 0}, {100, 100}, {0.9f, 1, 1, 1});
  e.Frame(1.0 / 60);
  std::vector<int> drawn;
  for (const UiQuad& q : ui().drawList.quads) drawn.push_back(int(std::lround(q.color.r * 10)));
  EXPECT_EQ(drawn, (std::vector<int>{9, 4, 1, 3, 5, 2, 0}));
}

// The sprite found for an image is kept between frames: a renamed sprite, a
// sprite painted again under its name, and a turned or rescaled image whose
// rect must be projected afresh all show at once.
TEST_F(UiFixture, ImagesFollowTheirSpriteNameAndPose) {
  SetScreen({1000, 1000});
  ui().atlas.Add("one", 8, 8, [](Painter& p) { p.Fill(Shapes::Circle({4, 4}, 3), {1, 1, 1, 1}); });
  ui().atlas.Add("two", 8, 8, [](Painter& p) { p.Fill(Shapes::Circle({4, 4}, 3), {1, 1, 1, 1}); });
  Canvas* canvas = ui::MakeCanvas("hud");
  Image* img = ui::MakeImage(canvas->object(), "pic", {0.5f, 0.5f}, {0, 0}, {100, 100}, {1, 1, 1, 1}, "one");
  auto quad = [&]() -> const UiQuad& {
    e.Frame(1.0 / 60);
    return ui().drawList.quads.at(0);
  };
  const UiQuad& first = quad();
  EXPECT_EQ(first.uvMin, ui().atlas.Find("one")->uvMin);
  const float side = first.max.x - first.min.x;  // on screen, through the canvas's scale
  img->sprite = "two";
  EXPECT_EQ(quad().uvMin, ui().atlas.Find("two")->uvMin);
  ui().atlas.Add("two", 16, 16, [](Painter& p) { p.Fill(Shapes::Circle({8, 8}, 6), {1, 1, 1, 1}); });
  EXPECT_EQ(quad().uvMin, ui().atlas.Find("two")->uvMin);
  img->preserveAspect = true;
  ui().atlas.Add("wide", 40, 10, [](Painter& p) { p.Fill(Shapes::Circle({5, 5}, 4), {1, 1, 1, 1}); });
  img->sprite = "wide";
  const UiQuad& fitted = quad();
  EXPECT_NEAR(fitted.max.x - fitted.min.x, side, 1e-3f);
  EXPECT_NEAR(fitted.max.y - fitted.min.y, side / 4, 1e-3f);
  img->preserveAspect = false;
  img->object()->transform.localScale = {2, 1, 1};
  const UiQuad& wide = quad();
  EXPECT_NEAR(wide.max.x - wide.min.x, 2 * side, 1e-3f);
  img->object()->transform.localRotation = Quat::Euler(0, 0, 30);
  EXPECT_NEAR(quad().angle, -30, 1e-3f);
  img->object()->transform.localRotation = Quat::Euler(0, 0, 180);
  EXPECT_NEAR(std::fabs(quad().angle), 180, 1e-3f) << "a half turn is drawn turned";
  img->sprite = "missing";
  EXPECT_EQ(quad().uvMin, Vec2{});  // a plain rect, and a warning
}

TEST_F(UiFixture, HeadlessTextsAreLaidOutByEstimateAndNotDrawn) {
  Canvas* canvas = ui::MakeCanvas("hud");
  Text* t = ui::MakeText(canvas->object(), "t", {0.5f, 0.5f}, {0, 0}, {600, 80}, "Tiếng Việt", 40, {1, 1, 1, 1});
  e.Frame(1.0 / 60);
  EXPECT_TRUE(ui().drawList.quads.empty());
  EXPECT_NEAR(t->preferredWidth, 10 * 0.55f * 40, 1e-2f);  // ten code points, not sixteen bytes
  EXPECT_GT(t->preferredHeight, 40);
  EXPECT_EQ(Utf8Length("người chơi"), 10);

  // The estimate is kept between frames only while the text, its face and its
  // size stay as they were.
  struct Change {
    const char* what;
    std::function<void()> change;
    Vec2 want;
  };
  // The outline is in text pixels; the rest scales with the canvas.
  const float outline = 2 * Fonts::Outlined()->outlineWidth / canvas->scaleFactor;
  const Change changes[] = {
      {"nothing", [] {}, {10 * 0.55f * 40, 1.25f * 40}},
      {"longer text", [&] { t->text = "Tiếng Việt!!"; }, {12 * 0.55f * 40, 1.25f * 40}},
      {"two lines", [&] { t->text = "ab\ncd"; }, {2 * 0.55f * 40, 2 * 1.25f * 40}},
      {"bigger", [&] { t->fontSize = 20; }, {2 * 0.55f * 20, 2 * 1.25f * 20}},
      {"outlined face", [&] { t->font = Fonts::Outlined(); }, {2 * 0.55f * 20 + outline, 2 * 1.25f * 20 + outline}},
  };
  for (const Change& c : changes) {
    c.change();
    e.Frame(1.0 / 60);
    EXPECT_NEAR(t->preferredWidth, c.want.x, 1e-3f) << c.what;
    EXPECT_NEAR(t->preferredHeight, c.want.y, 1e-3f) << c.what;
  }
}

// The page starts low and grows as icons come; every icon keeps its own
// pixels under its (rescaled) uv rect, and the page never passes its largest.
TEST(SpriteAtlas, GrowsAsIconsComeAndKeepsWhatWasPainted) {
  SpriteAtlas atlas(256, 32);
  const int first = atlas.page()->height;  // grown already for the built-in circle
  EXPECT_EQ(atlas.page()->width, 256);
  EXPECT_LT(first, 256);
  const Color shades[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
  std::vector<std::string> names;
  for (int i = 0; i < 48; ++i) {
    const Color c = shades[i % 6];
    names.push_back("icon" + std::to_string(i));
    ASSERT_TRUE(atlas.Add(names.back(), 24, 24, [c](Painter& p) { p.Fill([](Vec2) { return -1.0f; }, c); }));
  }
  const UiImage& page = *atlas.page();
  EXPECT_GT(page.height, first);
  EXPECT_LE(page.height, 256);
  EXPECT_GE(page.version, 48u);
  for (size_t i = 0; i < names.size(); ++i) {
    const SpriteRef* s = atlas.Find(names[i]);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->image, atlas.page());
    const Vec2 mid = (s->uvMin + s->uvMax) * 0.5f;
    const uint8_t* px = &page.rgba[(size_t(mid.y * page.height) * page.width + size_t(mid.x * page.width)) * 4];
    const Color want = shades[i % 6];
    EXPECT_EQ(px[0], want.r > 0 ? 255 : 0) << names[i];
    EXPECT_EQ(px[1], want.g > 0 ? 255 : 0) << names[i];
    EXPECT_EQ(px[2], want.b > 0 ? 255 : 0) << names[i];
    EXPECT_NEAR((s->uvMax.x - s->uvMin.x) * float(page.width), 24, 1e-3f) << names[i];
    for (size_t j = 0; j < i; ++j) {
      const SpriteRef* o = atlas.Find(names[j]);
      EXPECT_FALSE(s->uvMin.x < o->uvMax.x && o->uvMin.x < s->uvMax.x && s->uvMin.y < o->uvMax.y &&
                   o->uvMin.y < s->uvMax.y)
          << names[i] << " over " << names[j];
    }
  }
  EXPECT_FALSE(atlas.Add("too big", 300, 10, [](Painter&) {}));
}

TEST(SpriteAtlas, PacksWithoutOverlapAndRefusesWhenFull) {
  SpriteAtlas atlas(128);
  ASSERT_TRUE(atlas.Add("a", 20, 20, [](Painter& p) { p.Fill(Shapes::Circle({10, 10}, 8), {1, 0, 0, 1}); }));
  ASSERT_TRUE(atlas.Add("b", 20, 20, [](Painter& p) { p.Fill(Shapes::Circle({10, 10}, 8), {0, 1, 0, 1}); }));
  const SpriteRef* a = atlas.Find("a");
  const SpriteRef* b = atlas.Find("b");
  ASSERT_TRUE(a && b);
  bool overlap =
      a->uvMin.x < b->uvMax.x && b->uvMin.x < a->uvMax.x && a->uvMin.y < b->uvMax.y && b->uvMin.y < a->uvMax.y;
  EXPECT_FALSE(overlap);
  // The centre pixel of "b" is green and opaque; its corner transparent.
  const UiImage& page = *atlas.page();
  auto px = [&](Vec2 uv) {
    return &page.rgba[(size_t(uv.y * page.height) * page.width + size_t(uv.x * page.width)) * 4];
  };
  Vec2 mid = (b->uvMin + b->uvMax) * 0.5f;
  EXPECT_GT(px(mid)[1], 200);
  EXPECT_EQ(px(mid)[3], 255);
  EXPECT_EQ(px(b->uvMin)[3], 0);
  int errors = 0;
  int hook = Log::AddHook([&](LogLevel l, std::string_view) { errors += l == LogLevel::Error; });
  bool added = true;
  for (int i = 0; i < 20 && added; ++i) added = atlas.Add("x" + std::to_string(i), 20, 20, [](Painter&) {});
  Log::RemoveHook(hook);
  EXPECT_FALSE(added);
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(atlas.Has("a"));
}

// Painted in order, a tall icon that comes after a run of short ones starts
// a band of rows of its own; laid out again tallest first the page is
// shorter, and every icon keeps its pixels under its (moved) uv rect. Once
// the renderer has the page, nothing moves any more.
TEST(SpriteAtlas, RepackedTallestFirstThePageIsShorterAndEveryIconKeepsItsPixels) {
  SpriteAtlas atlas(256, 32);
  auto paint = [](int i) {
    return [i](Painter& p) {
      // A pattern of its own in every icon, so a block moved wrong shows.
      p.FillGradient([](Vec2) { return -1.0f; }, {float(i % 5) / 4, 0.2f, float(i % 3) / 2, 1},
                     {0.1f, float(i % 7) / 6, 1, 1}, 0, 40);
    };
  };
  std::vector<std::string> names = {"white", "circle"};
  for (int i = 0; i < 10; ++i) {
    names.push_back("short" + std::to_string(i));
    ASSERT_TRUE(atlas.Add(names.back(), 40, 40, paint(i)));
  }
  names.push_back("tall");
  ASSERT_TRUE(atlas.Add("tall", 40, 120, paint(99)));
  const UiImage& page = *atlas.page();
  auto pixels = [&](const SpriteRef& r) {
    std::vector<uint8_t> out;
    for (int y = 0; y < r.height; ++y)
      out.insert(out.end(), &page.rgba[(size_t(r.y + y) * page.width + size_t(r.x)) * 4],
                 &page.rgba[(size_t(r.y + y) * page.width + size_t(r.x + r.width)) * 4]);
    return out;
  };
  std::vector<std::vector<uint8_t>> before;
  for (const std::string& n : names) before.push_back(pixels(*atlas.Find(n)));
  const int heightBefore = page.height;
  const uint64_t version = page.version;

  ASSERT_TRUE(atlas.Repack());
  EXPECT_LT(page.height, heightBefore);
  EXPECT_GT(page.version, version);
  EXPECT_LT(page.height - atlas.usedHeight(), 32);
  EXPECT_FALSE(atlas.Repack()) << "nothing new since";
  // One added after the repack goes on top of what stands, overlapping nothing.
  names.push_back("later");
  ASSERT_TRUE(atlas.Add("later", 40, 40, paint(7)));
  before.push_back(pixels(*atlas.Find("later")));
  for (size_t i = 0; i < names.size(); ++i) {
    const SpriteRef* s = atlas.Find(names[i]);
    ASSERT_TRUE(s);
    EXPECT_EQ(pixels(*s), before[i]) << names[i];
    EXPECT_FLOAT_EQ(s->uvMin.x, float(s->x) / float(page.width)) << names[i];
    EXPECT_FLOAT_EQ(s->uvMin.y, float(s->y) / float(page.height)) << names[i];
    EXPECT_FLOAT_EQ(s->uvMax.y, float(s->y + s->height) / float(page.height)) << names[i];
    for (size_t j = 0; j < i; ++j) {
      const SpriteRef* o = atlas.Find(names[j]);
      EXPECT_FALSE(s->x < o->x + o->width && o->x < s->x + s->width && s->y < o->y + o->height &&
                   o->y < s->y + s->height)
          << names[i] << " over " << names[j];
    }
  }

  // The renderer took the page: its pixels are gone and the layout stays.
  atlas.page()->ReleasePixels();
  ASSERT_TRUE(atlas.Add("after upload", 40, 120, paint(3)));
  const SpriteRef kept = *atlas.Find("tall");
  EXPECT_FALSE(atlas.Repack());
  EXPECT_EQ(atlas.Find("tall")->x, kept.x);
  EXPECT_EQ(atlas.Find("tall")->y, kept.y);
}

// Icons go as low as they fit, so short ones fill the rows beside a tall one
// instead of starting a row under it, and the page is never more than a band
// of rows taller than what it holds.
TEST(SpriteAtlas, ShortIconsFillTheRowsBesideATallOne) {
  SpriteAtlas atlas(128, 32);  // holds the built-in white square and circle already
  EXPECT_LT(atlas.page()->height, 128);
  auto solid = [](Color c) { return [c](Painter& p) { p.Fill([](Vec2) { return -1.0f; }, c); }; };
  ASSERT_TRUE(atlas.Add("tall", 40, 116, solid({1, 0, 0, 1})));
  std::vector<std::string> names = {"white", "circle", "tall"};
  for (int i = 0; i < 6; ++i) {
    names.push_back("short" + std::to_string(i));
    ASSERT_TRUE(atlas.Add(names.back(), 20, 20, solid({0, 0, 1, 1}))) << names.back();
  }
  const UiImage& page = *atlas.page();
  EXPECT_LE(page.height, 128);
  EXPECT_LT(page.height - atlas.usedHeight(), 32);
  for (size_t i = 0; i < names.size(); ++i) {
    const SpriteRef* s = atlas.Find(names[i]);
    ASSERT_TRUE(s);
    if (i >= 2) {
      const Vec2 mid = (s->uvMin + s->uvMax) * 0.5f;
      const uint8_t* px = &page.rgba[(size_t(mid.y * page.height) * page.width + size_t(mid.x * page.width)) * 4];
      EXPECT_EQ(px[i == 2 ? 0 : 2], 255) << names[i];
    }
    for (size_t j = 0; j < i; ++j) {
      const SpriteRef* o = atlas.Find(names[j]);
      EXPECT_FALSE(s->uvMin.x < o->uvMax.x && o->uvMin.x < s->uvMax.x && s->uvMin.y < o->uvMax.y &&
                   o->uvMin.y < s->uvMax.y)
          << names[i] << " over " << names[j];
    }
  }
}

// A layout that keeps what it worked out for nodes whose inputs did not
// change must place every node as one working everything out afresh. The same
// changes (fields written directly, as tweens and game code write them) play
// on two engines, one keeping and one not; after every frame the rects,
// positions, draw list and hits are the same to the bit.
TEST(UiKeptLayout, PlacesEveryNodeAsAFreshLayoutDoes) {
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  auto play = [](bool keep, std::vector<std::string>& names) {
    std::vector<std::vector<uint32_t>> frames;
    Engine e;
    Input::Get().SetScreenSize({1280, 720});
    UiSystem& ui = UiSystem::Get();
    ui.reuseLayout = keep;
    SceneObject* cam = e.CreateObject("cam");
    cam->AddComponent<Camera>();
    cam->transform.SetPosition({0, 4, -10});
    cam->transform.LookAt({0, 0, 0});

    Canvas* hud = ui::MakeCanvas("hud", 0, {1920, 1080});
    RectTransform* panel = ui::MakeRect(hud->object(), "panel", {0.5f, 0.5f}, {0, 0}, {600, 400});
    RectTransform* inner = ui::MakeRect(panel->object(), "inner", {0, 1}, {20, -20}, {200, 100}, {0, 1});
    Image* icon = ui::MakeImage(inner->object(), "icon", {1, 0}, {-10, 10}, {40, 40}, {1, 0, 0, 1});
    icon->raycastTarget = true;
    Button* button = ui::MakeButton(panel->object(), "button", {0.5f, 0}, {0, 60}, {240, 90}, {0, 1, 0, 1}, "Go");
    SceneObject* group = e.CreateObject("group", panel->object());  // no rect of its own
    ui::MakeImage(group, "grouped", {0, 0}, {30, 30}, {50, 50}, {0, 0, 1, 1})->raycastTarget = true;
    ScrollList* list = ui::MakeScrollList(hud->object(), "list", {1, 0.5f}, {-200, 0}, {300, 400}, {1, 1, 1, 0.5f});
    std::vector<RectTransform*> items;
    for (int i = 0; i < 4; ++i)
      items.push_back(ui::MakeImage(list->content.get(), "item", {0.5f, 1}, {0, 0}, {260, 120}, {1, 1, 0, 1})
                          ->GetComponent<RectTransform>());
    Slider* slider = ui::MakeSlider(hud->object(), "slider", {0.5f, 0}, {0, 40}, {500, 30}, {0.2f, 0.2f, 0.2f, 1},
                                    {1, 1, 1, 1});
    SceneObject* board = e.CreateObject("board");
    Canvas* world = board->AddComponent<Canvas>();
    world->mode = CanvasMode::World;
    board->AddComponent<RectTransform>()->sizeDelta = {4, 2};
    board->transform.SetPosition({0, 1, 0});
    ui::MakeImage(board, "sign", {0.5f, 0.5f}, {0, 0}, {3, 1}, {1, 1, 1, 1})->raycastTarget = true;

    SceneObject* spare = nullptr;
    const std::vector<Step> steps = {
        {"nothing changes", [] {}},
        {"the panel moves", [&] { panel->anchoredPosition = {40, -30}; }},
        {"the panel grows", [&] { panel->sizeDelta = {700, 450}; }},
        {"the inner rect's pivot", [&] { inner->pivot = {0.5f, 0.5f}; }},
        {"the inner rect stretches", [&] { inner->anchorMax = {1, 1}; }},
        {"the icon is moved by position",
         [&] { icon->object()->transform.SetPosition(icon->object()->transform.position() + Vec3{15, 5, 0}); }},
        {"the inner rect turns", [&] { inner->object()->transform.localRotation = Quat::Euler(0, 0, 30); }},
        {"the panel is scaled", [&] { panel->object()->transform.localScale = {1.2f, 1.2f, 1}; }},
        {"the button is held", [&] { button->isPressed = true; }},
        {"and let go", [&] { button->isPressed = false; }},
        {"the button is switched off", [&] { button->interactable = false; }},
        {"the plain group moves", [&] { group->transform.localPosition = {25, -10, 0}; }},
        {"the inner rect is hidden", [&] { inner->object()->SetActive(false); }},
        {"the panel moves while it is hidden", [&] { panel->anchoredPosition = {-60, 10}; }},
        {"it shows again", [&] { inner->object()->SetActive(true); }},
        {"the icon moves to the panel", [&] { icon->object()->SetParent(panel->object(), false); }},
        {"and back", [&] { icon->object()->SetParent(inner->object(), false); }},
        {"the list scrolls", [&] { list->scroll = 70; }},
        {"an item grows", [&] { items[1]->sizeDelta.y = 200; }},
        {"an item is hidden", [&] { items[0]->object()->SetActive(false); }},
        {"the slider moves", [&] { slider->SetNormalizedValue(0.7f); }},
        {"the camera moves", [&] { cam->transform.SetPosition({1, 4, -9}); }},
        {"the board moves", [&] { board->transform.SetPosition({0.5f, 1, 0}); }},
        {"a new rect comes", [&] { spare = ui::MakeRect(panel->object(), "spare", {0, 0}, {5, 5}, {20, 20})->object(); }},
        {"it goes", [&] { Engine::Get().Destroy(spare); }},
        {"the window turns tall", [&] { Input::Get().SetScreenSize({720, 1280}); }},
        {"the canvas's reference changes", [&] { hud->referenceResolution = {1080, 1920}; }},
    };
    std::vector<RectTransform*> rects;
    for (const Step& s : steps) {
      names.push_back(s.what);
      s.change();
      // A second frame without change: what was kept must still hold.
      for (int twice = 0; twice < 2; ++twice) {
        e.Frame(1.0 / 60);
        std::vector<uint32_t> bits;
        auto add = [&](const auto& v) {
          const size_t at = bits.size();
          bits.resize(at + sizeof v / 4);
          std::memcpy(bits.data() + at, &v, sizeof v);
        };
        for (RectTransform* rt : e.FindAll<RectTransform>(true)) {
          add(rt->localRect);
          add(rt->screenRect);
          add(rt->anchoredPosition);
          add(rt->object()->transform.localPosition);
        }
        for (const UiQuad& q : ui.drawList.quads) {
          add(q.min);
          add(q.max);
          add(q.angle);
          add(q.color);
          add(q.clipIndex);
        }
        for (const UiClip& c : ui.drawList.clips) add(c);
        for (float x = 0; x < 1280; x += 40)
          for (float y = 0; y < 1280; y += 40) {
            Component* hit = ui.Raycast({x, y});
            const uint32_t id = hit ? uint32_t(std::hash<std::string>{}(hit->object()->name)) : 0;
            add(id);
          }
        frames.push_back(std::move(bits));
      }
    }
    return frames;
  };
  std::vector<std::string> names, unused;
  const auto kept = play(true, names);
  const auto fresh = play(false, unused);
  ASSERT_EQ(kept.size(), fresh.size());
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_TRUE(kept[i] == fresh[i]) << names[i / 2];
  // The changes are seen at all: each frame after one differs from the one before.
  size_t moved = 0;
  for (size_t i = 2; i < fresh.size(); i += 2) moved += fresh[i] != fresh[i - 1];
  EXPECT_GE(moved, names.size() - 3);
}
