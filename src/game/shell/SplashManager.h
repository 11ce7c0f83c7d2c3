#pragma once
// The boot scene's controller: the company screen for a few seconds, the
// consent panel on the first run (accepting stores the player's settings;
// the only other way out is quitting), then the menu scene loads.
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class SplashManager : public hb::Component {
 public:
  static inline hb::Ref<SplashManager> instance;
  int32_t comapanyScreenTime = 2;
  std::string privacyPolicyLink;
  std::string termsOfServicesLink;
  std::string playStoreLink;
  bool handingOver = false;  // the hand-over to the menu has begun

  // The consent panel's controls.
  void AcceptPrivacy();
  void OpenPrivacyPolicy();
  void OpenTermsOfUse();
  void OpenRateUs();
  void CloseApp();
  // Hides the company screen and the consent panel, uncovering the loading panel.
  void ShowLoadingPanel();

  // An http(s) address without any character a shell would act on.
  static bool IsPlainLink(const std::string& link);

  hb::Routine ShowSplasScreen();
  hb::Routine LoadNextScene();

  void Start() override;
  void OnDestroy() override;

 private:
  static void Open(const std::string& link, const char* what);
};
