#include "game/shell/SplashManager.h"

#include "game/shell/LoadingManager.h"
#include "game/shell/UI.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"

void SplashManager::Start() {
  instance = hb::Ref<SplashManager>(this);
  hb::Application::targetFrameRate = 60;
  LoadingManager::WriteTitleAndVersion();
  if (UI* ui = UI::instance.get())
    for (auto& t : ui->splashUi.applicationTitle)
      if (t) t->text = hb::Application::productName();
  StartRoutine(ShowSplasScreen());
}

void SplashManager::OnDestroy() {
  if (instance.get() == this) instance = nullptr;
}

hb::Routine SplashManager::ShowSplasScreen() {
  UI* ui = UI::instance.get();
  hb::SceneObject* company = ui ? ui->splashUi.companyPanel.get() : nullptr;
  if (company) company->SetActive(true);
  co_await hb::Wait(float(comapanyScreenTime));
  if (company) company->SetActive(false);
  if (hb::SettingsStore::Get().HasKey("privacyAccepted")) {
    StartRoutine(LoadNextScene());
  } else if (hb::SceneObject* privacy = ui ? ui->splashUi.privacyPanel.get() : nullptr) {
    privacy->SetActive(true);  // waits for the player's choice
  } else {
    hb::Log::Error("SplashManager: no consent panel in the boot scene");
  }
}

void SplashManager::AcceptPrivacy() {
  // A second tap while the hand-over waits must not start a second one.
  if (handingOver) return;
  hb::SettingsStore& store = hb::SettingsStore::Get();
  store.SetInt("privacyAccepted", 1);
  store.SetInt("vibration", 1);
  store.SetFloat("soundVolume", 0.4f);
  store.SetFloat("musicVolume", 0.5f);
  store.SetFloat("sensitivity", 2.5f);
  // Kept at once: a crash in the menu must not ask for consent again.
  store.Save();
  StartRoutine(LoadNextScene());
}

hb::Routine SplashManager::LoadNextScene() {
  handingOver = true;
  co_await hb::Wait(0.5f);
  ShowLoadingPanel();
  if (LoadingManager* lm = LoadingManager::instance.get())
    lm->LoadScene("MainMenu");
  else
    hb::Log::Error("SplashManager: no LoadingManager in the boot scene");
  hb::SettingsStore::Get().SetInt("ShowModeSelectionPanel", 0);
}

void SplashManager::ShowLoadingPanel() {
  UI* ui = UI::instance.get();
  if (!ui) return;
  if (hb::SceneObject* c = ui->splashUi.companyPanel.get()) c->SetActive(false);
  if (hb::SceneObject* p = ui->splashUi.privacyPanel.get()) p->SetActive(false);
}

// The links are fixed build settings; the opener still refuses anything that
// is not a plain http(s) address and never goes through a shell.
bool SplashManager::IsPlainLink(const std::string& link) {
  // Characters a shell would act on have no business in these addresses.
  if (link.find_first_of(";|&$`()<>\\\"' \t\r\n*!{}[]") != std::string::npos) return false;
  return hb::Application::IsOpenableUrl(link);
}

void SplashManager::Open(const std::string& link, const char* what) {
  if (!IsPlainLink(link)) {
    hb::Log::Warning(std::string("the ") + what + " link is not a plain web address; not opened");
    return;
  }
  if (!hb::Application::OpenURL(link)) hb::Log::Warning(std::string("could not open the ") + what + " link");
}

void SplashManager::OpenPrivacyPolicy() { Open(privacyPolicyLink, "privacy policy"); }
void SplashManager::OpenTermsOfUse() { Open(termsOfServicesLink, "terms of use"); }
void SplashManager::OpenRateUs() { Open(playStoreLink + hb::Application::identifier(), "store"); }

void SplashManager::CloseApp() { hb::Application::Quit(); }
