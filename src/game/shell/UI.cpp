/*
 * Publishes the boot scene's widget holder through `instance` while it exists.
 */
#include "game/shell/UI.h"

void UI::OnCreate() { instance = hb::Ref<UI>(this); }

void UI::OnDestroy() {
  if (instance.get() == this) instance = nullptr;
}
