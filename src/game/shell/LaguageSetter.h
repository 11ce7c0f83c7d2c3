#pragma once
// Localises the text widget on its own object: fills it from text id `index`
// before its first frame, whenever it is enabled, and on SetTextAll.
#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/ui/Text.h"

class LaguageSetter : public hb::Component {
 public:
  bool notUi = false;
  bool outline = false;
  int32_t index = 0;
  hb::Ref<hb::Text> text;
  hb::Ref<hb::WorldText> worldText;

  void Set();

  void OnCreate() override;
  void OnEnable() override;
  void Start() override;

 private:
  void TakeWidget();
};
