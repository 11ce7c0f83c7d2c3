/*
 * Holds the chosen language and serves table rows and matching fonts to widgets. The choice is
 * loaded from the settings store on creation and written back by ChangeLanguage.
 */
#include "game/shell/LanguageManager.h"

#include "game/shell/LaguageSetter.h"
#include "platform/store/SettingsStore.h"

void LanguageManager::OnCreate() {
  instance = this;
  language = hb::SettingsStore::Get().GetFloat("language", 1.0f);
}

void LanguageManager::OnDestroy() {
  // Leaves the pointer alone if another manager has since taken it over.
  if (instance.get() == this) instance = nullptr;
}

const std::string& LanguageManager::GetText(int index) const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string kMissing;
  if (!file || index < 0 || index >= int(file->textLanguages.size())) {
    hb::Log::Error("Text id " + std::to_string(index) + " is not in the text table");
    return kMissing;
  }
  const TextLanguage& row = file->textLanguages[size_t(index)];
  return vietnamese() ? row.vni : row.eng;
}

hb::FontPtr LanguageManager::FontFor(bool outline) const {
  if (vietnamese()) return outline ? VNIOutline : VNI;
  return outline ? ENOutline : EN;
}

void LanguageManager::SetText(int index, hb::Text* text, bool outline) const {
  if (!text) return;
  text->text = GetText(index);
  text->font = FontFor(outline);
}

void LanguageManager::SetText(int index, hb::WorldText* text, bool outline) const {
  if (!text) return;
  text->text = GetText(index);
  text->font = FontFor(outline);
}

void LanguageManager::SetTextAll() {
  // Inactive setters are skipped; they pick up the language in OnEnable.
  for (LaguageSetter* s : hb::FindAll<LaguageSetter>())
    if (s->isActiveAndEnabled()) s->Set();
}

void LanguageManager::ChangeLanguage(float value) {
  hb::SettingsStore& store = hb::SettingsStore::Get();
  store.SetFloat("language", value);
  store.Save();
  // Must precede SetTextAll, since GetText and FontFor choose by the current language.
  language = value;
  SetTextAll();
}
