/*
 * Paints the HUD's icons from simple vector shapes and files them by name in the UI's sprite
 * atlas. Each painter works on a 128-unit square and lays its shapes from back to front, so the
 * order of the fills decides what shows. EnsureHudSprites is the one way in: it has the game's own
 * icons made first, then hands each painter to the atlas, once.
 */
#include "world/HudSprites.h"

#include "platform/ui/UiSystem.h"
#include "world/Sprites.h"

namespace world {

using hb::Color;
using hb::Painter;
using hb::Vec2;
namespace S = hb::Shapes;

namespace {

constexpr int kIcon = 128;
const Color kInk = Color::Hex(0x3A2E39);
const Color kWhite = Color::Hex(0xFFF8EE);

// A round button face; Image.color tints it.
void Round(Painter& p) {
  p.Fill(S::Circle({64, 64}, 58), kInk);
  p.Fill(S::Circle({64, 64}, 52), {1, 1, 1, 1});
  // Lighter top half: the face reads as a raised button.
  p.Fill(S::Intersect(S::Circle({64, 64}, 52), S::RoundRect({0, 0}, {128, 58}, 0)), {1, 1, 1, 1});
  // Neutral grey, so that under the button's tint it becomes a darker shade of the same colour.
  p.Fill(S::Intersect(S::Circle({64, 64}, 52), S::RoundRect({0, 70}, {128, 128}, 0)), {0.86f, 0.86f, 0.86f, 1});
}

void Speaker(Painter& p) {
  p.Fill(S::Polygon({{22, 50}, {44, 50}, {70, 26}, {70, 102}, {44, 78}, {22, 78}}), kWhite, 5, kInk);
  // A sound wave is the right-hand part of a ring. The cut must begin left of the ring: the larger
  // ring reaches x = 70 - 48 = 22 and the cut starts at 20, so no sliver is left behind the cone.
  p.Fill(
      S::Subtract(S::Subtract(S::Circle({70, 64}, 30), S::Circle({70, 64}, 21)), S::RoundRect({20, 0}, {76, 128}, 0)),
      kWhite, 4, kInk);
  p.Fill(
      S::Subtract(S::Subtract(S::Circle({70, 64}, 48), S::Circle({70, 64}, 39)), S::RoundRect({20, 0}, {84, 128}, 0)),
      kWhite, 4, kInk);
}

void Note(Painter& p) {
  auto stems = S::Union(S::RoundRect({50, 24}, {60, 92}, 3), S::RoundRect({94, 16}, {104, 84}, 3));
  auto beam = S::Polygon({{50, 24}, {104, 12}, {104, 32}, {50, 44}});
  auto heads = S::Union(S::Ellipse({40, 94}, {18, 14}), S::Ellipse({84, 86}, {18, 14}));
  // Joined into one shape before filling, so the outline runs round the whole note and not across
  // the joints.
  p.Fill(S::Union(S::Union(stems, beam), heads), kWhite, 5, kInk);
}

void PauseBars(Painter& p) {
  p.Fill(S::Union(S::RoundRect({34, 26}, {56, 102}, 6), S::RoundRect({72, 26}, {94, 102}, 6)), kWhite, 5, kInk);
}

// The mark over a switched-off toggle: a red ring with a slash.
void Off(Painter& p) {
  const Color red = Color::Hex(0xF0463C);
  auto ring = S::Subtract(S::Circle({64, 64}, 56), S::Circle({64, 64}, 44));
  p.Fill(S::Union(ring, S::Segment({28, 28}, {100, 100}, 7)), red, 4, kWhite);
}

void FlagVn(Painter& p) {
  p.Fill(S::Circle({64, 64}, 56), Color::Hex(0xDA251D), 5, kInk);
  p.Fill(S::Star({64, 68}, 34, 14), Color::Hex(0xFFDE00));
}

void FlagEn(Painter& p) {
  const Color blue = Color::Hex(0x1F4FA8), red = Color::Hex(0xD8262E);
  p.Fill(S::Circle({64, 64}, 56), kInk);
  // Each stripe is clipped to this disc of radius 51, which keeps the 5-unit ink rim of the 56
  // disc uncovered.
  auto face = S::Circle({64, 64}, 51);
  p.Fill(face, blue);
  auto diag = S::Union(S::Segment({20, 20}, {108, 108}, 9), S::Segment({108, 20}, {20, 108}, 9));
  p.Fill(S::Intersect(face, diag), {1, 1, 1, 1});
  p.Fill(S::Intersect(face, S::Union(S::RoundRect({52, 0}, {76, 128}, 0), S::RoundRect({0, 52}, {128, 76}, 0))),
         {1, 1, 1, 1});
  // 14 units wide over the 24-unit white cross, which leaves 5 units of white on either side.
  p.Fill(S::Intersect(face, S::Union(S::RoundRect({57, 0}, {71, 128}, 0), S::RoundRect({0, 57}, {128, 71}, 0))), red);
}

// The level badge: a blue disc with a gold rim.
void Badge(Painter& p) {
  p.Fill(S::Star({64, 64}, 62, 52, 12), Color::Hex(0xFFC83D), 4, kInk);
  p.Fill(S::Circle({64, 64}, 44), Color::Hex(0x3B7DD8), 4, kInk);
  // The same disc moved up by 44: the overlap, from y = 20 to y = 64, is the highlight.
  p.Fill(S::Intersect(S::Circle({64, 64}, 44), S::Circle({64, 20}, 44)), Color::Hex(0x5A98EA));
}

}  // namespace

void EnsureHudSprites() {
  EnsureSprites();
  hb::SpriteAtlas& atlas = hb::UiSystem::Get().atlas;
  // One name stands for the whole set, since they are all added in this one call.
  if (atlas.Has(HudSprite::kRound)) return;
  auto add = [&](const char* name, void (*paint)(Painter&)) { atlas.Add(name, kIcon, kIcon, paint); };
  add(HudSprite::kRound, Round);
  add(HudSprite::kSpeaker, Speaker);
  add(HudSprite::kNote, Note);
  add(HudSprite::kPause, PauseBars);
  add(HudSprite::kOff, Off);
  add(HudSprite::kFlagVn, FlagVn);
  add(HudSprite::kFlagEn, FlagEn);
  add(HudSprite::kBadge, Badge);
  // A soft round glow behind flying icons.
  atlas.Add(HudSprite::kGlow, 64, 64, [](Painter& p) {
    // Radii run from 31 down to 10. The discs overlap more toward the centre, so the glow is faint
    // at the rim and strongest in the middle.
    for (int i = 0; i < 8; ++i) p.Fill(S::Circle({32, 32}, 31 - i * 3.0f), {1, 1, 1, 0.12f});
  });
}

}  // namespace world
