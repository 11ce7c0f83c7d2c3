/*
 * Checks the level each frame and switches its own object off.
 */
#include "game/core/DisableAtLevel.h"

#include "game/core/GameManager.h"

void DisableAtLevel::Update() {
  GameManager* gm = GameManager::instance.get();
  if (gm && gm->level >= level) object()->SetActive(false);
}
