/*
 * Paints the reward icons from simple shapes and registers them by name in the UI's shared sprite
 * atlas. Each painter works in the coordinates of the canvas size passed with it to the atlas, so
 * the two must change together. Fills are laid back to front, which makes their order part of the
 * picture.
 */
#include "world/RewardSprites.h"

#include <cmath>

#include "platform/ui/UiSystem.h"
#include "world/Sprites.h"

namespace world {

using hb::Color;
using hb::Painter;
using hb::Vec2;
namespace S = hb::Shapes;

namespace {

const Color kInk = Color::Hex(0x3A2E39);
const Color kGold = Color::Hex(0xFFC83D);
const Color kWhite = Color::Hex(0xFFF8EE);

// Zero degrees is straight up, and y grows downward, hence the minus: 90 degrees with r = 10 gives
// {c.x + 10, c.y}.
Vec2 Polar(Vec2 c, float r, float clockwiseDeg) {
  const float a = clockwiseDeg * 3.14159265f / 180;
  return {c.x + r * std::sin(a), c.y - r * std::cos(a)};
}

void Rim(Painter& p) {
  const Vec2 c{128, 128};
  p.Fill(S::Subtract(S::Circle(c, 126), S::Circle(c, 106)), Color::Hex(0xC0392B), 0);
  p.Fill(S::Subtract(S::Circle(c, 122), S::Circle(c, 110)), Color::Hex(0xE74C3C));
  // Sixteen steps of 22.5 degrees close the circle, and the even count keeps gold and white
  // alternating across the seam. Radius 116 is the middle of the band from 110 to 122.
  for (int i = 0; i < 16; ++i) p.Fill(S::Circle(Polar(c, 116, float(i) * 22.5f), 5), i % 2 ? kWhite : kGold);
}

void Pointer(Painter& p) {
  p.Fill(S::Polygon({{8, 14}, {88, 14}, {48, 112}}), Color::Hex(0xFFD447), 6, kInk);
  p.Fill(S::Circle({48, 26}, 12), kWhite, 4, kInk);
}

void WheelIcon(Painter& p) {
  const Vec2 c{64, 64};
  const Color colours[] = {Color::Hex(0xFF6B6B), Color::Hex(0xFFD93D), Color::Hex(0x6BCB77), Color::Hex(0x4D96FF)};
  p.Fill(S::Circle(c, 58), kInk);
  // The triangle's corners lie at radius 80, so its straight outer edge (about 74 from the centre)
  // clears the circle of 52 and each slice keeps a round rim.
  for (int i = 0; i < 8; ++i)
    p.Fill(S::Intersect(S::Circle(c, 52), S::Polygon({c, Polar(c, 80, i * 45.0f), Polar(c, 80, i * 45.0f + 45)})),
           colours[i % 4]);
  p.Fill(S::Circle(c, 13), kWhite, 4, kInk);
  p.Fill(S::Polygon({{50, 0}, {78, 0}, {64, 22}}), kGold, 3, kInk);
}

void Income(Painter& p) {
  p.Fill(S::Circle({56, 70}, 40), kGold, 5, kInk);
  p.Fill(S::Circle({56, 70}, 28), Color::Hex(0xFFE27A));
  p.Fill(S::Union(S::Polygon({{96, 8}, {124, 42}, {106, 42}, {106, 76}, {86, 76}, {86, 42}, {68, 42}}),
                  S::RoundRect({86, 40}, {106, 76}, 2)),
         Color::Hex(0x3BB273), 4, kInk);
}

void Speed(Painter& p) {
  p.Fill(S::Polygon({{76, 6}, {30, 70}, {60, 70}, {48, 122}, {100, 50}, {68, 50}, {84, 6}}), kGold, 5, kInk);
  for (int i = 0; i < 3; ++i) p.Fill(S::Segment({6, 40.0f + i * 22}, {26, 40.0f + i * 22}, 4), kWhite, 3, kInk);
}

void AdMark(Painter& p) {
  p.Fill(S::RoundRect({4, 12}, {92, 84}, 14), Color::Hex(0xF0463C), 4, kWhite);
  p.Fill(S::Polygon({{38, 30}, {38, 66}, {66, 48}}), kWhite);
}

}  // namespace

void EnsureRewardSprites() {
  EnsureSprites();
  hb::SpriteAtlas& atlas = hb::UiSystem::Get().atlas;
  // The disc is added first and stands for the whole set, so a repeated call adds nothing twice.
  if (atlas.Has(RewardSprite::kDisc)) return;
  // The disc's edge hides under the rim, so it can be small.
  atlas.Add(RewardSprite::kDisc, 128, 128, [](Painter& p) { p.Fill(S::Circle({64, 64}, 63), {1, 1, 1, 1}); });
  atlas.Add(RewardSprite::kRim, 256, 256, Rim);
  atlas.Add(RewardSprite::kPointer, 96, 120, Pointer);
  atlas.Add(RewardSprite::kWheel, 128, 128, WheelIcon);
  atlas.Add(RewardSprite::kIncome, 128, 128, Income);
  atlas.Add(RewardSprite::kSpeed, 128, 128, Speed);
  atlas.Add(RewardSprite::kAd, 96, 96, AdMark);
}

}  // namespace world
