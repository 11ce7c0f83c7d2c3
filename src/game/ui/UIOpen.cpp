/*
 * Holds GameManager's draggable flag false between enable and disable, if a GameManager exists.
 */
#include "game/ui/UIOpen.h"

#include "game/core/GameManager.h"

void UIOpen::OnEnable() {
  if (GameManager* gm = GameManager::instance.get()) gm->draggable = false;
}

void UIOpen::OnDisable() {
  if (GameManager* gm = GameManager::instance.get()) gm->draggable = true;
}
