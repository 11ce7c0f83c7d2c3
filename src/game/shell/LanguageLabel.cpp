/*
 * Polls the manager's language every frame and rewrites the widget when that or the suffix has
 * changed, so it needs no call on a language switch.
 */
#include "game/shell/LanguageLabel.h"

#include "game/shell/LanguageManager.h"

void LanguageLabel::SetSuffix(const std::string& s) {
  if (s == suffix) return;
  suffix = s;
  dirty_ = true;
}

void LanguageLabel::Start() {
  if (!text) text = object()->GetComponent<hb::Text>();
  Refresh();
}

void LanguageLabel::Update() { Refresh(); }

void LanguageLabel::Refresh() {
  LanguageManager* lm = LanguageManager::instance.get();
  hb::Text* t = text.get();
  if (!lm || !t) return;
  // Texts are re-rasterised when they change, so only write on a change.
  if (!dirty_ && lm->language == shownLanguage_) return;
  const std::string& word = lm->GetText(index);
  t->text = suffix.empty() ? word : word + " " + suffix;
  t->font = lm->FontFor(outline);
  // Recorded only after a write: while the manager or widget is missing, the label stays dirty and
  // tries again next frame.
  shownLanguage_ = lm->language;
  dirty_ = false;
}
