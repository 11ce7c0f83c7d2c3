/*
 * Steps through SoundManager's slots on a key press, with EmitterFactor choosing between a world
 * emitter and the shared effects channel.
 */
#include "game/shell/SoundTester.h"

#include "game/shell/SoundManager.h"
#include "platform/input/Input.h"

namespace {

// Volume factor of the emitter slots; 0 marks a slot played on the effects channel.
float EmitterFactor(int32_t slot) {
  switch (slot) {
    case 5:
    case 9:
      return 0.5f;
    case 6:
    case 7:
    case 8:
    case 10:
    case 11:
      return 1.0f;
    default:
      return 0.0f;
  }
}

}  // namespace

bool SoundTester::PlaySlot(int32_t slot) {
  SoundManager* sm = SoundManager::instance.get();
  if (!sm) return false;
  hb::ClipPtr clip = sm->Slot(slot);
  if (!clip) return false;
  hb::Log::Info("Sound slot " + std::to_string(slot) + ": " + clip->name);
  const float factor = EmitterFactor(slot);
  if (factor > 0) {
    hb::SceneObject* player = hb::FindWithTag("Player");
    // Without a tagged player the sound comes from the tester's own position.
    sm->CreateSound(clip, player ? player->transform.position() : transform().position(), factor);
  } else {
    sm->PlaySound(clip);
  }
  return true;
}

void SoundTester::Update() {
  if (!hb::Input::Get().KeyPressedThisFrame(hb::Key::F2)) return;
  SoundManager* sm = SoundManager::instance.get();
  const int32_t count = sm ? int32_t(sm->sounds.size()) : 0;
  // Also keeps the modulo below from dividing by zero.
  if (count == 0) return;
  PlaySlot(next % count);
  // Advances even if the slot was empty, so one gap cannot block the cycle; with 12 slots, 11 is
  // followed by 0.
  next = (next + 1) % count;
}
