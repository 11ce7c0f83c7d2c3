/*
 * Turns a slot number into a clip and plays it, doing nothing when the slot yields no clip.
 */
#include "game/goods/GoodsSound.h"

#include "game/shell/SoundManager.h"

void PlayGoodsSound(int slot, hb::Vec3 position, float volume) {
  SoundManager* sm = SoundManager::instance.get();
  if (!sm) return;
  hb::ClipPtr clip = sm->Slot(slot);
  if (clip) sm->CreateSound(clip, position, volume);
}
