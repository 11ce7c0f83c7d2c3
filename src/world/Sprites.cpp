/*
 * Paints the interface's icons and backdrops in code and registers them by name in a sprite atlas.
 * Each painter draws on a canvas with y growing downwards and layers its shapes, so later fills
 * cover earlier ones. Shapes joined with Union before a fill share a single outline, while
 * separate fills are outlined on their own. EnsureSprites is the guarded way in: it runs
 * PaintSprites, which ties the painters to their names, when the atlas does not hold the set yet.
 */
#include "world/Sprites.h"

#include <cmath>

#include "platform/ui/UiSystem.h"

namespace world {

using hb::Color;
using hb::Painter;
using hb::Vec2;
using hb::Lerp;
namespace S = hb::Shapes;

namespace {

// Side of the square icon canvas; the painters' coordinates are written for 128 and do not scale
// with this value.
constexpr int kIcon = 128;
const Color kInk = Color::Hex(0x3A2E39);  // the dark outline every icon wears
constexpr float kLine = 5;

// Multiplies the colour and keeps the alpha. Nothing is clamped, so a factor above 1, such as
// Checkout's 1.2, needs a colour with room to brighten.
Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

void Coin(Painter& p) {
  Color gold = Color::Hex(0xFFC83D);
  p.Fill(S::Circle({64, 64}, 54), gold, kLine, kInk);
  // Cutting a circle of 36 out of one of 42 leaves a groove 6 wide.
  p.Fill(S::Subtract(S::Circle({64, 64}, 42), S::Circle({64, 64}, 36)), Shade(gold, 0.82f));
  // An embossed star, and a shine at the top left.
  p.Fill(S::Star({64, 66}, 24, 11), Color::Hex(0xFFE58A));
  p.Fill(S::Segment({36, 40}, {44, 32}, 4), {1, 1, 1, 0.7f});
}

void Money(Painter& p) {
  Color green = Color::Hex(0x5CC45A);
  // Counts down so that the front note is painted last. The rear one (i = 2) sits 18 lower and is
  // 5.4 narrower on each side, which makes it peek out below.
  for (int i = 2; i >= 0; --i) {
    float o = i * 9.0f;
    Vec2 mn{14 + o * 0.3f, 38 + o}, mx{114 - o * 0.3f, 88 + o};
    p.Fill(S::RoundRect(mn, mx, 8), i == 0 ? green : Shade(green, 0.8f), kLine, kInk);
  }
  p.Fill(S::Circle({64, 63}, 14), Color::Hex(0xB8F0A8));
  p.Fill(S::RoundRect({22, 46}, {36, 80}, 3), Color::Hex(0x8FDB84));
  p.Fill(S::RoundRect({92, 46}, {106, 80}, 3), Color::Hex(0x8FDB84));
}

void Star(Painter& p) {
  p.Fill(S::Star({64, 68}, 58, 26), Color::Hex(0xFFD23F), kLine, kInk);
  p.Fill(S::Star({64, 68}, 30, 14), Color::Hex(0xFFE98C));
  p.Fill(S::Segment({48, 40}, {54, 30}, 3.5f), {1, 1, 1, 0.75f});
}

void Corn(Painter& p) {
  Color leaf = Color::Hex(0x6CC04A);
  p.Fill(S::Ellipse({64, 56}, {26, 46}), Color::Hex(0xFFD447), kLine, kInk);
  for (int r = 0; r < 7; ++r)
    for (int c = -1; c <= 1; ++c) p.Fill(S::Circle({64 + c * 13.0f, 24 + r * 11.0f}, 3.2f), Color::Hex(0xF2B42C));
  // The two leaves come after the kernels so that they wrap over the lower part of the cob.
  p.Fill(S::Polygon({{64, 120}, {30, 64}, {38, 60}, {66, 100}}), leaf, kLine, kInk);
  p.Fill(S::Polygon({{64, 120}, {98, 64}, {90, 60}, {62, 100}}), Shade(leaf, 0.85f), kLine, kInk);
}

void Tomato(Painter& p) {
  p.Fill(S::Ellipse({64, 72}, {52, 44}), Color::Hex(0xF0463C), kLine, kInk);
  p.Fill(S::Ellipse({44, 58}, {10, 7}), {1, 1, 1, 0.55f});
  // Five points are 72 degrees apart, so a turn of 36 puts the points where the gaps would be and
  // the leaves hang down over the fruit.
  p.Fill(S::Star({64, 32}, 26, 9, 5, 36), Color::Hex(0x4FAE3B), 3, kInk);
  p.Fill(S::Segment({64, 30}, {68, 12}, 4), Color::Hex(0x3F8F2E), 3, kInk);
}

void Egg(Painter& p) {
  // A wide ellipse set low and a narrower one set higher give the egg its pointed top; joined
  // first, they show no line where they cross.
  auto egg = S::Union(S::Ellipse({64, 76}, {40, 42}), S::Ellipse({64, 56}, {32, 46}));
  p.Fill(egg, Color::Hex(0xFFF3DC), kLine, kInk);
  p.Fill(S::Ellipse({50, 50}, {8, 13}), {1, 1, 1, 0.9f});
  p.Fill(S::Ellipse({76, 96}, {14, 8}), Color::Hex(0xF2DDB8));
}

void Wheat(Painter& p) {
  Color stalk = Color::Hex(0xE8B64C), grain = Color::Hex(0xF6CF5E);
  for (int s = -1; s <= 1; ++s) {
    // The stalks stand 24 apart at the top and 8 apart at the bottom, so they lean together like a
    // sheaf.
    Vec2 top{64 + s * 24.0f, 20}, bottom{64 + s * 8.0f, 118};
    p.Fill(S::Segment(top, bottom, 3), stalk, 2.5f, kInk);
    for (int g = 0; g < 4; ++g) {
      // Moves the grains sideways along with the leaning stalk: on the left one, x goes from 40 to
      // about 46 over four pairs.
      Vec2 c{Lerp(top.x, bottom.x, g * 0.12f), top.y + 8 + g * 12.0f};
      p.Fill(S::Ellipse({c.x - 7, c.y}, {6, 9}), grain, 2.5f, kInk);
      p.Fill(S::Ellipse({c.x + 7, c.y}, {6, 9}), grain, 2.5f, kInk);
    }
  }
  // The band is painted last, across all three stalks, to tie them together.
  p.Fill(S::RoundRect({46, 84}, {82, 94}, 3), Color::Hex(0xB5533C), 3, kInk);
}

void Bread(Painter& p) {
  Color crust = Color::Hex(0xD9893B);
  // A domed ellipse over a rounded block; the union gives the loaf one continuous crust line.
  auto loaf = S::Union(S::Ellipse({64, 62}, {56, 34}), S::RoundRect({10, 62}, {118, 100}, 14));
  p.Fill(loaf, crust, kLine, kInk);
  p.Fill(S::Ellipse({64, 56}, {44, 20}), Color::Hex(0xE9A85A));
  for (int i = -1; i <= 1; ++i)
    p.Fill(S::Segment({48 + i * 26.0f, 66}, {64 + i * 26.0f, 44}, 4), Color::Hex(0xF8D49A));
}

void Milk(Painter& p) {
  Color blue = Color::Hex(0x4A90E2);
  auto bottle = S::Union(S::RoundRect({34, 44}, {94, 120}, 14), S::RoundRect({48, 18}, {80, 56}, 6));
  p.Fill(bottle, Color::Hex(0xFAFCFF), kLine, kInk);
  // Comes after the bottle so that the cap covers the top of the neck.
  p.Fill(S::RoundRect({44, 8}, {84, 24}, 5), blue, 4, kInk);
  p.Fill(S::RoundRect({34, 70}, {94, 98}, 2), blue);
  p.Fill(S::Circle({64, 84}, 9), Color::Hex(0xFAFCFF));
  p.Fill(S::RoundRect({42, 50}, {50, 66}, 3), Color::Hex(0xDCE8F5));
}

void Cheese(Painter& p) {
  auto wedge = S::Polygon({{10, 100}, {118, 100}, {118, 48}, {24, 70}});
  auto top = S::Polygon({{24, 70}, {118, 48}, {104, 34}});
  Color cheese = Color::Hex(0xFFD04D);
  // Wedge and top share the edge from (24, 70) to (118, 48). They are outlined as one piece, then
  // the top is painted again without an outline, so that edge shows only as a change of colour.
  p.Fill(S::Union(wedge, top), cheese, kLine, kInk);
  p.Fill(top, Color::Hex(0xFFE58C));
  for (Vec2 h : {Vec2{40, 86}, Vec2{72, 80}, Vec2{100, 74}, Vec2{92, 92}})
    p.Fill(S::Circle(h, 6.5f), Color::Hex(0xE6A92E));
}

void Strawberry(Painter& p) {
  // Two circles make the shoulders and a triangle the tip; joined, they read as one berry.
  auto berry = S::Union(S::Union(S::Circle({44, 54}, 30), S::Circle({84, 54}, 30)),
                        S::Polygon({{18, 62}, {110, 62}, {64, 120}}));
  p.Fill(berry, Color::Hex(0xEF3E4A), kLine, kInk);
  for (Vec2 s : {Vec2{44, 52}, Vec2{64, 60}, Vec2{84, 52}, Vec2{52, 78}, Vec2{76, 78}, Vec2{64, 96}, Vec2{36, 64},
                 Vec2{92, 64}})
    p.Fill(S::Ellipse(s, {2.5f, 4}), Color::Hex(0xFFE08A));
  p.Fill(S::Star({64, 28}, 28, 10, 5, 36), Color::Hex(0x4FAE3B), 3, kInk);
}

void Jam(Painter& p) {
  p.Fill(S::RoundRect({24, 38}, {104, 120}, 16), Color::Hex(0xB0283F), kLine, kInk);
  p.Fill(S::RoundRect({30, 22}, {98, 42}, 5), Color::Hex(0xE8484F), 4, kInk);
  for (int i = 0; i < 4; ++i)
    p.Fill(S::RoundRect({34 + i * 16.0f, 24}, {42 + i * 16.0f, 40}, 1), Color::Hex(0xFFFFFF));
  p.Fill(S::RoundRect({38, 62}, {90, 96}, 6), Color::Hex(0xFFF3DC));
  p.Fill(S::Circle({64, 79}, 9), Color::Hex(0xEF3E4A));
  // The translucent shine goes on last so that it lies over the glass and the edge of the label
  // alike.
  p.Fill(S::RoundRect({32, 48}, {40, 112}, 4), {1, 1, 1, 0.35f});
}

void Checkout(Painter& p) {
  Color body = Color::Hex(0x5B6B8C);
  p.Fill(S::RoundRect({14, 60}, {114, 118}, 10), body, kLine, kInk);
  p.Fill(S::Polygon({{28, 60}, {100, 60}, {92, 30}, {36, 30}}), Shade(body, 1.2f), kLine, kInk);
  p.Fill(S::RoundRect({40, 10}, {88, 34}, 5), Color::Hex(0x7FE0A0), 4, kInk);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c)
      p.Fill(S::RoundRect({40 + c * 13.0f, 38 + r * 10.0f}, {48 + c * 13.0f, 44 + r * 10.0f}, 2), Color::Hex(0xEAF0F8));
  p.Fill(S::RoundRect({30, 84}, {98, 102}, 4), Color::Hex(0xFFC83D), 3, kInk);
}

void Arrow(Painter& p) {
  auto a = S::Polygon({{64, 8}, {118, 64}, {86, 64}, {86, 120}, {42, 120}, {42, 64}, {10, 64}});
  p.Fill(a, Color::Hex(0xFFE14D), kLine, kInk);
  p.Fill(S::Polygon({{64, 22}, {96, 56}, {64, 56}}), Color::Hex(0xFFF2A6));
}

void EdgeArrow(Painter& p) {
  p.Fill(S::Polygon({{64, 10}, {116, 110}, {64, 86}, {12, 110}}), {1, 1, 1, 1}, kLine, kInk);
}

void Hand(Painter& p) {
  Color skin = Color::Hex(0xFFE2C4);
  auto finger = S::RoundRect({46, 8}, {70, 78}, 12);
  auto palm = S::RoundRect({34, 58}, {104, 122}, 22);
  auto knuckles = S::Union(S::RoundRect({68, 48}, {88, 80}, 10), S::RoundRect({84, 54}, {104, 84}, 10));
  auto thumb = S::Segment({40, 96}, {18, 70}, 11);
  // Finger, palm, knuckles and thumb are joined before the fill, so the outline follows the whole
  // hand and no lines cut through it.
  p.Fill(S::Union(S::Union(finger, palm), S::Union(knuckles, thumb)), skin, kLine, kInk);
  p.Fill(S::RoundRect({52, 14}, {64, 28}, 5), Color::Hex(0xFFF4EA));
}

void Lock(Painter& p) {
  // The shackle reaches down to 78 while the body starts at 54. The body is painted afterwards and
  // hides the open ends, so this order matters.
  auto shackle = S::Subtract(S::RoundRect({32, 8}, {96, 78}, 32), S::RoundRect({46, 22}, {82, 78}, 18));
  p.Fill(shackle, Color::Hex(0xB9C3D1), kLine, kInk);
  p.Fill(S::RoundRect({18, 54}, {110, 122}, 14), Color::Hex(0xFFC83D), kLine, kInk);
  p.Fill(S::Union(S::Circle({64, 82}, 10), S::RoundRect({59, 82}, {69, 104}, 3)), kInk);
}

// Draws the shared head and eyes, then the mouth for the mood: 0 is happy, 1 is waiting, and any
// other value falls through to angry.
void Face(Painter& p, Color skin, int mood) {
  p.Fill(S::Circle({64, 64}, 56), skin, kLine, kInk);
  p.Fill(S::Ellipse({44, 52}, {6, 9}), kInk);
  p.Fill(S::Ellipse({84, 52}, {6, 9}), kInk);
  if (mood == 0) {  // happy: a wide smile
    // What remains of the lower circle is a crescent, 8 thick in the middle (from 90 to 98) and
    // thinning towards the cheeks.
    p.Fill(S::Subtract(S::Circle({64, 70}, 28), S::Union(S::Circle({64, 60}, 30), S::RoundRect({0, 0}, {128, 70}, 0))),
           kInk);
    p.Fill(S::Circle({30, 78}, 8), {1, 0.5f, 0.5f, 0.5f});
    p.Fill(S::Circle({98, 78}, 8), {1, 0.5f, 0.5f, 0.5f});
  } else if (mood == 1) {  // waiting: flat mouth
    p.Fill(S::Segment({46, 90}, {82, 90}, 4), kInk);
  } else {  // angry: brows and a frown
    p.Fill(S::Segment({30, 34}, {54, 44}, 4), kInk);
    p.Fill(S::Segment({98, 34}, {74, 44}, 4), kInk);
    // The same circle shifted down by 8 is cut away, which leaves an arc along the top edge: a
    // mouth with its corners down.
    p.Fill(S::Subtract(S::Circle({64, 112}, 26), S::Circle({64, 120}, 26)), kInk);
  }
}

void Sleep(Painter& p) {
  // Draws one letter with its top left corner at o and side s. The bars are 22% of the side thick,
  // so the letter keeps its proportions at each size.
  auto z = [&](Vec2 o, float s) {
    p.Fill(S::Polygon({{o.x, o.y}, {o.x + s, o.y}, {o.x + s, o.y + s * 0.22f}, {o.x + s * 0.35f, o.y + s * 0.78f},
                       {o.x + s, o.y + s * 0.78f}, {o.x + s, o.y + s}, {o.x, o.y + s}, {o.x, o.y + s * 0.78f},
                       {o.x + s * 0.65f, o.y + s * 0.22f}, {o.x, o.y + s * 0.22f}}),
           Color::Hex(0x8EC5FF), 4, kInk);
  };
  z({12, 64}, 52);
  z({62, 30}, 38);
  z({94, 8}, 26);
}

void Bubble(Painter& p) {
  // The tail starts at 96, inside the box that ends at 100, so the two merge without a gap or a
  // line between them.
  auto b = S::Union(S::RoundRect({8, 8}, {120, 100}, 30), S::Polygon({{50, 96}, {78, 96}, {64, 122}}));
  p.Fill(b, {1, 1, 1, 1}, 4, kInk);
}

void Barn(Painter& p) {
  // The title mark: a red barn with a white trim and a hay loft door.
  Color red = Color::Hex(0xE04B3A), white = Color::Hex(0xFFF8EE);
  auto walls = S::Polygon({{24, 120}, {24, 62}, {64, 28}, {104, 62}, {104, 120}});
  p.Fill(walls, red, kLine, kInk);
  // The roof trim comes after the walls and covers their upper edges.
  p.Fill(S::Subtract(S::Polygon({{12, 66}, {64, 18}, {116, 66}, {104, 72}, {64, 36}, {24, 72}}), S::Circle({0, 0}, 0)),
         white, 3, kInk);
  p.Fill(S::RoundRect({46, 78}, {82, 120}, 3), white, 3, kInk);
  // Two crossed boards in the wall's red brace the white door.
  p.Fill(S::Segment({48, 80}, {80, 118}, 3), red);
  p.Fill(S::Segment({80, 80}, {48, 118}, 3), red);
  p.Fill(S::RoundRect({56, 46}, {72, 62}, 2), Color::Hex(0xFFD447), 3, kInk);
}

}  // namespace

// The one place that forms a product's sprite name: goods 3 gives "product_3". PaintSprites
// registers under the same names, so lookups should go through here.
std::string ProductSprite(int32_t goodsId) { return "product_" + std::to_string(goodsId); }

// Registers every sprite under the name other code looks it up by; renaming one here breaks those
// lookups.
void PaintSprites(hb::SpriteAtlas& atlas) {
  auto add = [&](const std::string& name, void (*paint)(Painter&)) { atlas.Add(name, kIcon, kIcon, paint); };
  atlas.Add("ring", 64, 64, [](Painter& p) {
    p.Fill(S::Subtract(S::Circle({32, 32}, 30), S::Circle({32, 32}, 22)), {1, 1, 1, 1});
  });
  add("coin", Coin);
  add("money", Money);
  add("star", Star);
  // The order is the mapping from goods id to picture: index 0 is goods 1 (corn) and index 8 is
  // goods 9 (jam). A new product goes at the end, and the loop's count has to grow with the list.
  void (*products[])(Painter&) = {Corn, Tomato, Egg, Wheat, Bread, Milk, Cheese, Strawberry, Jam};
  for (int i = 0; i < 9; ++i) add(ProductSprite(i + 1), products[i]);
  add("checkout", Checkout);
  add("arrow", Arrow);
  add("arrow_edge", EdgeArrow);
  add("hand", Hand);
  add("lock", Lock);
  // Face takes a colour and a mood as well, so it is wrapped in a lambda to fit the painter's
  // signature.
  atlas.Add("mood_happy", kIcon, kIcon, [](Painter& p) { Face(p, Color::Hex(0xFFD447), 0); });
  atlas.Add("mood_waiting", kIcon, kIcon, [](Painter& p) { Face(p, Color::Hex(0xFFE08A), 1); });
  atlas.Add("mood_angry", kIcon, kIcon, [](Painter& p) { Face(p, Color::Hex(0xFF7A59), 2); });
  add("sleep", Sleep);
  add("bubble", Bubble);
  add("barn", Barn);
  // Backdrops, stretched over the screen: soft vertical gradients.
  auto gradient = [&](const std::string& name, Color top, Color bottom) {
    // The shape returns -10 everywhere, a distance well inside, so each pixel is filled. Four
    // pixels of width are enough because the colour changes only from top to bottom. The colours
    // are captured by copy, so the painter does not refer to this lambda's parameters.
    atlas.Add(name, 4, 256, [=](Painter& p) { p.FillGradient([](Vec2) { return -10.0f; }, top, bottom, 0, 256); });
  };
  gradient("bg_splash", Color::Hex(0xFFE9D6), Color::Hex(0xFFF8EC));
  gradient("bg_menu", Color::Hex(0x7CCBFF), Color::Hex(0xE3F6FF));
  atlas.Add("hill", 512, 160, [](Painter& p) {
    // The centre lies below the canvas of 160, so only the crest shows: its top is at 250 - 234 =
    // 16, and the lighter ellipse in front tops out at 44. Both are wider than the picture and run
    // off its sides.
    p.Fill(S::Ellipse({256, 250}, {340, 234}), Color::Hex(0x7BCB5B));
    p.Fill(S::Ellipse({256, 264}, {340, 220}), Color::Hex(0x8FD86A));
  });
  atlas.Add("cloud", 160, 80, [](Painter& p) {
    auto c = S::Union(S::Union(S::Circle({50, 50}, 26), S::Circle({84, 38}, 32)), S::Circle({118, 52}, 22));
    // The rounded box fills the dips between the puffs and gives the cloud a level underside at
    // 76.
    p.Fill(S::Union(c, S::RoundRect({30, 48}, {136, 76}, 14)), {1, 1, 1, 1});
  });
}

void EnsureSprites() {
  // The coin stands for the whole set, since PaintSprites adds everything together. Scene builders
  // can therefore call this each time, and the painting is done once per atlas.
  hb::SpriteAtlas& atlas = hb::UiSystem::Get().atlas;
  if (!atlas.Has("coin")) PaintSprites(atlas);
}

}  // namespace world
