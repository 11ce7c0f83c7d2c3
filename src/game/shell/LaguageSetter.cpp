/*
 * Finds the widget beside it and has the language manager write its text and font; without a
 * manager, Set changes nothing.
 */
#include "game/shell/LaguageSetter.h"

#include "game/shell/LanguageManager.h"

void LaguageSetter::OnCreate() { TakeWidget(); }

// Keeps a widget that is already assigned and searches only when there is none.
void LaguageSetter::TakeWidget() {
  if (notUi) {
    if (!worldText) worldText = object()->GetComponent<hb::WorldText>();
  } else {
    if (!text) text = object()->GetComponent<hb::Text>();
  }
}

void LaguageSetter::OnEnable() { Set(); }

// Gives the text a second chance if no manager existed at OnEnable.
void LaguageSetter::Start() { Set(); }

void LaguageSetter::Set() {
  LanguageManager* lm = LanguageManager::instance.get();
  if (!lm) return;
  TakeWidget();  // the widget may have been added after this setter
  if (notUi)
    lm->SetText(index, worldText.get(), outline);
  else
    lm->SetText(index, text.get(), outline);
}
