#pragma once
// The lookup of localised texts: the current language (0 = Vietnamese, any
// other value = English), a row's text in that language, and the matching
// font (each language has a plain and an outlined one).
#include <string>

#include "game/shell/ExcelLanguage.h"
#include "platform/core/Engine.h"
#include "platform/ui/Text.h"

class LanguageManager : public hb::Component {
 public:
  hb::FontPtr EN;
  hb::FontPtr ENOutline;
  hb::FontPtr VNI;
  hb::FontPtr VNIOutline;
  static inline hb::Ref<LanguageManager> instance;
  float language = 1;
  ExcelLanguagePtr file;

  const std::string& GetText(int index) const;
  void SetText(int index, hb::Text* text, bool outline) const;
  void SetText(int index, hb::WorldText* text, bool outline) const;
  // Refreshes every active LaguageSetter; inactive ones refresh when enabled.
  void SetTextAll();
  // The language switch: stores `value` (0 Vietnamese, 1 English) under
  // "language", makes it current and refreshes every active scene text.
  void ChangeLanguage(float value);
  // The font for the current language.
  hb::FontPtr FontFor(bool outline) const;
  bool vietnamese() const { return language == 0; }

  void OnCreate() override;
  void OnDestroy() override;
};
