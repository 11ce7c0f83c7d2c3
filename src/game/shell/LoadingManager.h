#pragma once
// Loads a scene from the boot scene with the loading panel's bar and percent.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class LoadingManager : public hb::Component {
 public:
  static inline hb::Ref<LoadingManager> instance;

  // Loads `sceneName` (replacing the loaded scenes), showing the progress.
  void LoadScene(const std::string& sceneName);
  hb::Routine LoadingAsychronously(std::string sceneName);
  // The percent text for a load progress (the platform's stops at 0.9 until
  // the new scene is activated, so 0.9 shows 100%).
  static float DisplayedProgress(float progress);
  static std::string PercentText(float progress);
  // Writes the product name and "V" + version into the loading panel.
  static void WriteTitleAndVersion();

  void OnCreate() override;
  void OnDestroy() override;
};
