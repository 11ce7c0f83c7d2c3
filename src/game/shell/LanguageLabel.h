#pragma once
// A text widget that shows a row of the text table followed by a part the
// code supplies (a number, a version): "Lv 3", "Version 1.2". It follows a
// language switch on its next frame.
#include <cstdint>
#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Text.h"

class LanguageLabel : public hb::Component {
 public:
  int32_t index = 0;
  std::string suffix;  // written after the row's text, separated by a space when
                       // not empty
  bool outline = false;
  hb::Ref<hb::Text> text;

  // Changes the supplied part; the widget is rewritten on the next frame.
  void SetSuffix(const std::string& s);

  void Start() override;
  void Update() override;

 private:
  void Refresh();
  float shownLanguage_ = -1;
  bool dirty_ = true;
};
