#pragma once
// The ad service on the headless engine with the house ads: short delays, no
// real network latency, a mode and a network state chosen per test, and the
// log read back line by line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rewards/AdsManager.h"
#include "platform/app/Application.h"
#include "platform/app/HouseAds.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"

namespace ads_test {

class AdsFixture : public ::testing::Test {
 protected:
  hb::Engine e;
  hb::ads::HouseAds* house = nullptr;
  std::vector<std::pair<hb::LogLevel, std::string>> logLines;
  int logHook = 0;
  static constexpr double kDt = 1.0 / 60.0;

  void SetUp() override {
    hb::SettingsStore::Get().OpenInMemory();
    hb::Application::SetOfflineOverride(0);
    hb::ads::HouseAds::SetModeOverride(std::nullopt);
    house = &hb::ads::HouseAds::Get();
    house->initDelay = 0.1f;
    house->loadDelay = 0.5f;
    house->networkLatencySeconds = 0;
    house->cardSeconds = 5;
    logHook = hb::Log::AddHook([this](hb::LogLevel l, std::string_view t) { logLines.emplace_back(l, t); });
  }

  void TearDown() override {
    hb::Log::RemoveHook(logHook);
    hb::Application::SetOfflineOverride(-1);
    hb::ads::HouseAds::SetModeOverride(std::nullopt);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.Frame(kDt);
  }
  void Seconds(double s) { Frames(int(s / kDt + 0.5)); }

  AdsManager* MakeAds(const std::string& name = "AdsManager") {
    return e.CreateObject(name)->AddComponent<AdsManager>();
  }

  // Lines that start with `prefix`, at any level.
  int CountLines(const std::string& prefix) const {
    int n = 0;
    for (const auto& l : logLines)
      if (l.second.rfind(prefix, 0) == 0) ++n;
    return n;
  }
  int CountErrors(const std::string& prefix) const {
    int n = 0;
    for (const auto& l : logLines)
      if (l.first == hb::LogLevel::Error && l.second.rfind(prefix, 0) == 0) ++n;
    return n;
  }
};

}  // namespace ads_test
