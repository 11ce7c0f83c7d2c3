/*
 * Runs an asynchronous scene load and mirrors its progress on the boot scene's loading panel.
 * LoadScene first has SplashManager hide what covers the panel, then writes the title and version,
 * then starts the routine that polls the load once a frame. Widgets are reached through
 * UI::instance, and a missing one is skipped without stopping the load.
 */
#include "game/shell/LoadingManager.h"

#include <cmath>

#include "game/shell/SplashManager.h"
#include "game/shell/UI.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

void LoadingManager::OnCreate() { instance = hb::Ref<LoadingManager>(this); }

void LoadingManager::OnDestroy() {
  // A newer instance may already have taken the slot; only the current holder clears it.
  if (instance.get() == this) instance = nullptr;
}

float LoadingManager::DisplayedProgress(float progress) { return hb::Clamp01(progress / 0.9f); }

std::string LoadingManager::PercentText(float progress) {
  // Rounded to the nearest whole: 0.3 / 0.9 gives 33%, 0.6 / 0.9 gives 67%.
  return std::to_string(int(std::lround(DisplayedProgress(progress) * 100.0f))) + "%";
}

void LoadingManager::WriteTitleAndVersion() {
  UI* ui = UI::instance.get();
  if (!ui) return;
  if (hb::Text* t = ui->loadingUi.loadingPanelApplicationTitle.get()) t->text = hb::Application::productName();
  if (hb::Text* v = ui->loadingUi.loadingPanelApplicationVersion.get()) v->text = "V" + hb::Application::version();
}

void LoadingManager::LoadScene(const std::string& sceneName) {
  if (SplashManager* s = SplashManager::instance.get()) s->ShowLoadingPanel();
  WriteTitleAndVersion();
  StartRoutine(LoadingAsychronously(sceneName));
}

// The name is taken by value because the routine can outlive the caller's string.
hb::Routine LoadingManager::LoadingAsychronously(std::string sceneName) {
  std::shared_ptr<hb::SceneLoad> op = hb::Engine::Get().LoadSceneAsync(sceneName);
  if (!op) co_return;  // not in the build list; the engine logged it
  while (!op->isDone) {
    UI* ui = UI::instance.get();
    if (ui) {
      if (hb::Slider* s = ui->loadingUi.loadingPanelLoadingSlider.get()) s->SetValue(DisplayedProgress(op->progress));
      if (hb::Text* t = ui->loadingUi.loadingPanelLoadingPercent.get()) t->text = PercentText(op->progress);
    }
    co_await hb::NextFrame();
  }
  co_await hb::Wait(2.0f);
  if (UI* ui = UI::instance.get())
    if (hb::SceneObject* p = ui->loadingUi.loadingPanel.get()) p->SetActive(true);
}
