#pragma once
// The icons of the rewards: the wheel's disc, rim, pointer and hub, the wheel
// button, the two boosts and the video-ad mark, painted into the sprite atlas
// beside the game's icons (the wheel's sunburst is drawn as shapes).
namespace world {

namespace RewardSprite {
constexpr const char* kDisc = "wheel_disc";  // a white disc; slices tint and fill it
constexpr const char* kRim = "wheel_rim";    // the ring with its bulbs
constexpr const char* kPointer = "wheel_pointer";
constexpr const char* kWheel = "wheel_icon";  // the HUD's wheel button
constexpr const char* kIncome = "boost_income";
constexpr const char* kSpeed = "boost_speed";
constexpr const char* kAd = "ad_video";  // a video-ad mark
}  // namespace RewardSprite

void EnsureRewardSprites();

}  // namespace world
