#include <gtest/gtest.h>

#include <thread>

#include "platform/app/HouseAds.h"
#include "platform/store/SettingsStore.h"

namespace {

using hb::ads::HouseAds;
using hb::ads::HouseAdsMode;

TEST(HouseAdsTest, QueueRunsOnlyInTheDrainInDueThenPostingOrder) {
  hb::Engine e;
  HouseAds& h = HouseAds::Get();
  std::vector<int> order;
  std::thread other([&] {
    h.Post([&] { order.push_back(3); }, 0.05);
    h.Post([&] { order.push_back(1); });
  });
  other.join();
  h.Post([&] { order.push_back(2); });
  h.Post([&] { order.push_back(9); }, 10.0);
  EXPECT_TRUE(order.empty());  // nothing runs inside Post
  e.RunFor(0.1);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(h.queued(), 1u);
  // Posted while draining: waits for the next drain.
  h.Post([&] {
    order.push_back(4);
    h.Post([&] { order.push_back(5); });
  });
  e.Frame(1.0 / 60);
  EXPECT_EQ(order.back(), 4);
  e.Frame(1.0 / 60);
  EXPECT_EQ(order.back(), 5);
}

TEST(HouseAdsTest, ModeComesFromTheOverrideThenTheSetting) {
  hb::Engine e;
  hb::SettingsStore::Get().OpenInMemory();
  HouseAds& h = HouseAds::Get();
  std::vector<std::string> warnings;
  int hook = hb::Log::AddHook([&](hb::LogLevel l, std::string_view t) {
    if (l == hb::LogLevel::Warning) warnings.emplace_back(t);
  });
  EXPECT_EQ(h.mode(), HouseAdsMode::Fill);
  hb::SettingsStore::Get().SetString("ads", "no-fill");
  EXPECT_EQ(h.mode(), HouseAdsMode::NoFill);
  HouseAds::SetModeOverride(HouseAdsMode::FailShow);
  EXPECT_EQ(h.mode(), HouseAdsMode::FailShow);
  HouseAds::SetModeOverride(std::nullopt);
  hb::SettingsStore::Get().SetString("ads", "sometimes");
  EXPECT_EQ(h.mode(), HouseAdsMode::Fill);
  EXPECT_EQ(h.mode(), HouseAdsMode::Fill);
  EXPECT_EQ(warnings.size(), 1u);  // once, not on every load
  hb::Log::RemoveHook(hook);
  for (const char* m : {"fill", "no-fill", "fail-show", "offline"})
    EXPECT_STREQ(hb::ads::ToString(*hb::ads::ParseHouseAdsMode(m)), m);
  EXPECT_FALSE(hb::ads::ParseHouseAdsMode("Fill"));
}

TEST(HouseAdsTest, ErrorsReadAsText) {
  hb::ads::LoadAdError e;
  e.code = 3;
  e.domain = "d";
  e.message = "No fill.";
  EXPECT_EQ(e.ToString(), "Code: 3, Domain: d, Message: No fill.");
  e.response = hb::ads::ResponseInfo{"r1", "HouseAds", "tip-1"};
  EXPECT_EQ(e.ToString(),
            "Code: 3, Domain: d, Message: No fill., Response: {Response ID: r1, Adapter: HouseAds, Creative: tip-1}");
}

}  // namespace
