/*
 * Polls network reachability in an endless routine and sets the notice's active state each round,
 * so it also disappears when the network returns.
 */
#include "game/rewards/CheckInternet.h"

#include "platform/app/Application.h"

void CheckInternet::Start() { StartRoutine(CheckLoop()); }

hb::Routine CheckInternet::CheckLoop() {
  for (;;) {
    // Carrier and local networks both count as online.
    const bool offline = hb::Application::internetReachability() == hb::NetworkReachability::NotReachable;
    if (noInternetUI) noInternetUI->SetActive(offline);
    co_await hb::Wait(checkInterval);
  }
}
