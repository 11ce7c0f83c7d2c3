// The one-time hint about napping staff: which message it shows, that it
// slides in and out, and that it is never shown again once stored.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../npc/WorkerFixture.h"
#include "game/events/SleepManager.h"
#include "game/player/NewPlayer.h"
#include "game/shell/LanguageManager.h"
#include "platform/ui/Text.h"
#include "world/Texts.h"

namespace worker_test {
namespace {

class SleepManagerTest : public WorkerFixture {
 protected:
  std::string dir;
  std::vector<std::string> lines;
  int hook = 0;

  void SetUp() override {
    WorkerFixture::SetUp();
    char tmpl[] = "/tmp/hb-sleephint-XXXXXX";
    dir = mkdtemp(tmpl);
    ASSERT_TRUE(hb::SettingsStore::Get().Open(dir));
    hook = hb::Log::AddHook([this](hb::LogLevel, std::string_view t) { lines.emplace_back(t); });
  }
  void TearDown() override {
    hb::Log::RemoveHook(hook);
    hb::SettingsStore::Get().OpenInMemory();
    std::filesystem::remove_all(dir);
    WorkerFixture::TearDown();
  }

  // The hint panel: a title and, in its second child, the message.
  SleepManager* MakeHint() {
    hb::SceneObject* panel = e.CreateObject("Hint");
    panel->SetActive(false);  // as the scene has it
    e.CreateObject("Title", panel);
    e.CreateObject("Text", e.CreateObject("Body", panel))->AddComponent<hb::Text>()->text = "as authored";
    auto* sm = e.CreateObject("SleepManager")->AddComponent<SleepManager>();
    sm->targetToEnable = panel;
    return sm;
  }
  static std::string Message(SleepManager* sm) { return sm->messageText ? sm->messageText->text : ""; }

  NewPlayer* MakeCashier() { return e.CreateObject("HiredCashier")->AddComponent<NewPlayer>(); }
  bool Logged(const std::string& l) const { return std::find(lines.begin(), lines.end(), l) != lines.end(); }
};

// The cashier's message wins when both are found asleep in the same frame.
struct MessageCase {
  bool farmerAsleep, cashierAsleep;
  const char* message;
};

class SleepHintMessageTest : public SleepManagerTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(SleepHintMessageTest, ShowsTheMessageOfWhoSleeps) {
  const MessageCase& c = GetParam();
  SleepManager* sm = MakeHint();
  AIController* ai = MakeWorker(true);
  NewPlayer* np = MakeCashier();
  Frames(3);
  EXPECT_FALSE(sm->triggered) << "everybody is awake";
  EXPECT_FALSE(sm->targetToEnable->activeSelf());
  if (c.farmerAsleep) ai->StopFarmerWork();
  if (c.cashierAsleep) np->StopCashierWork();
  Frames(1);
  EXPECT_TRUE(sm->triggered);
  EXPECT_EQ(Message(sm), c.message);
  EXPECT_TRUE(sm->targetToEnable->activeSelf());
  EXPECT_TRUE(Logged("Sleep detected \u2014 showing UI with message."));
  Seconds(1.1);
  EXPECT_NEAR(sm->targetToEnable->transform.localPosition.y, -1020, 1) << "slid down over 1 s";
  Seconds(4.1);
  EXPECT_FALSE(sm->targetToEnable->activeSelf()) << "3 s shown, 1 s back up, hidden";
  EXPECT_NEAR(sm->targetToEnable->transform.localPosition.y, 0, 1);
  EXPECT_TRUE(Logged("Stealing UI hidden again after animation."));
}

INSTANTIATE_TEST_SUITE_P(Cases, SleepHintMessageTest,
                         ::testing::Values(MessageCase{true, false, SleepManager::kFarmerMessage},
                                           MessageCase{false, true, SleepManager::kCashierMessage},
                                           MessageCase{true, true, SleepManager::kCashierMessage}));

// With the scene's text rows the message speaks the player's language.
TEST_F(SleepManagerTest, SpeaksThePlayersLanguage) {
  auto* lm = e.CreateObject("LanguageManager")->AddComponent<LanguageManager>();
  lm->file = world::TextTable();
  lm->language = 0;  // Vietnamese
  SleepManager* sm = MakeHint();
  sm->cashierMessageId = world::TextId::kCashierNapHint;
  sm->farmerMessageId = world::TextId::kFarmerNapHint;
  AIController* ai = MakeWorker(true);
  Frames(2);
  ai->StopFarmerWork();
  Frames(1);
  ASSERT_TRUE(sm->triggered);
  EXPECT_EQ(Message(sm), lm->file->textLanguages[size_t(world::TextId::kFarmerNapHint)].vni);
  EXPECT_NE(Message(sm), SleepManager::kFarmerMessage);
}

// Once shown, the hint is remembered in the settings store and never shown
// again, also after a restart.
TEST_F(SleepManagerTest, ShownOnceAcrossRestarts) {
  SleepManager* sm = MakeHint();
  AIController* ai = MakeWorker(true);
  Frames(2);
  ai->StopFarmerWork();
  Frames(1);
  ASSERT_TRUE(sm->triggered);
  Seconds(6);
  hb::Destroy(sm->object());
  hb::Destroy(ai->object());
  Frames(1);

  // A new session: the store is read back from its folder.
  ASSERT_TRUE(hb::SettingsStore::Get().Open(dir));
  EXPECT_EQ(hb::SettingsStore::Get().GetInt(SleepManager::kKey), 1);
  SleepManager* again = MakeHint();
  AIController* sleeper = MakeWorker(true);
  Frames(2);
  sleeper->StopFarmerWork();
  Seconds(1);
  EXPECT_TRUE(again->triggered);
  EXPECT_FALSE(again->targetToEnable->activeSelf());
  EXPECT_EQ(Message(again), "as authored");
}

// Hands switched on in the middle of a frame (a restored game opens their
// areas) have not started yet: they are not taken for sleepers.
TEST_F(SleepManagerTest, HandsNotStartedYetAreNotSleepers) {
  SleepManager* sm = MakeHint();
  hb::SceneObject* area = e.CreateObject("Area");
  area->SetActive(false);
  MakeWorker(true)->object()->SetParent(area, true);
  MakeCashier()->object()->SetParent(area, true);
  Frames(2);
  area->SetActive(true);
  sm->Update();  // a later update of the frame that switched them on
  EXPECT_FALSE(sm->triggered);
  Frames(2);
  EXPECT_FALSE(sm->triggered);
}

// Without a panel the hint only warns, and is still not retried.
TEST_F(SleepManagerTest, WithoutAPanelItWarnsAndStoresAnyway) {
  auto* sm = e.CreateObject("SleepManager")->AddComponent<SleepManager>();
  AIController* ai = MakeWorker(true);
  Frames(2);
  ai->StopFarmerWork();
  Frames(2);
  EXPECT_TRUE(sm->triggered);
  EXPECT_TRUE(Logged("Target to enable is not assigned."));
  EXPECT_EQ(hb::SettingsStore::Get().GetInt(SleepManager::kKey), 1);
}

}  // namespace
}  // namespace worker_test
