#pragma once
// The HUD's own icons (button faces, toggles, flags, the level badge),
// painted into the sprite atlas beside the game's icons.
namespace world {

namespace HudSprite {
constexpr const char* kRound = "hud_round";
constexpr const char* kSpeaker = "hud_speaker";
constexpr const char* kNote = "hud_note";
constexpr const char* kPause = "hud_pause";
constexpr const char* kOff = "hud_off";
constexpr const char* kFlagVn = "hud_flag_vn";
constexpr const char* kFlagEn = "hud_flag_en";
constexpr const char* kBadge = "hud_badge";
constexpr const char* kGlow = "hud_glow";
}  // namespace HudSprite

// Paints them (and the game's icons) unless they are there.
void EnsureHudSprites();

}  // namespace world
