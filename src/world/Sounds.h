#pragma once
// The game's sounds, synthesised once and shared: the thirteen effect slots
// of SoundManager.sounds and the music loop.
//
//  slot  clip            heard when
//   0    ButtonUpgrade   an upgrade button is pressed (a bright click-blip)
//   1    UnlockChime     a pad opens something that is not an area (two rising chimes)
//   2    LevelFanfare    a pad opens an area; a level-up is announced (a short fanfare)
//   3    Whoosh          not played by the game (a soft air swish)
//   4    ButtonClick     any other animated button (a soft click)
//   5    Coins           money changes hands (jingling coins)
//   6    PlantThud       planting (a soft earthy thud)
//   7    PickUpPop       an item joins a carried stack (a rising pop)
//   8    DropPop         an item leaves a carried stack (a falling pop)
//   9    ExpSparkle      experience lands on the HUD (a sparkle)
//  10    WheelTick       the fortune wheel starts turning (ticks that slow down)
//  11    CarStart        the player gets into the car (door, starter, engine)
//  12    Slap            the slap buttons (a sharp slap)
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"

namespace world {

constexpr int kSoundSlotCount = 13;

// All thirteen slots in order (made on first use, then shared).
const std::vector<hb::ClipPtr>& SoundSlots();
// One short click: a wheel's sector passing its pointer.
hb::ClipPtr SectorTick();
// The cheerful background loop (16 s, loops without a seam).
hb::ClipPtr MusicLoop();
// Clips are synthesised when first played; a run that will play them (a
// window with a sound card) has them made on a worker thread instead, so the
// first play does not wait. With the silent backend (no device opened) nothing
// is made ahead: a clip nobody hears costs its memory for nothing. Returns
// whether the worker runs; returns at once; safe to call more than once.
bool PrepareSoundsInBackground(hb::AudioSystem& audio);

}  // namespace world
