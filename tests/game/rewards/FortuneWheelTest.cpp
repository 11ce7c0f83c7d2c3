#include <cmath>
#include <set>

#include "WheelFixture.h"
#include "game/rewards/SpinAnimation.h"

using namespace wheel_test;

namespace {

class FortuneWheelTest : public WheelFixture {};

std::vector<std::string> Texts(const std::vector<hb::Text*>& ts) {
  std::vector<std::string> out;
  for (hb::Text* t : ts) out.push_back(t->text);
  return out;
}

TEST_F(FortuneWheelTest, RegularLabelsFollowThePadPriceAndTheNextLevel) {
  MakeGame({1000});
  gm->level = 2;  // maxExp 130
  gm->UpdateStats();
  MakeWheel(false);
  EXPECT_EQ(spin->price, 1000);
  EXPECT_EQ(Texts(labels), (std::vector<std::string>{"+13", "+200", "+39", "+500", "+65", "Income x2 + 150s",
                                                     "Speed x2 +150s", "Free Spin"}));
  // Single precision: 100 × 0.3 is a little above 30.
  gm->level = 1;
  gm->UpdateStats();
  popup->SetActive(false);
  popup->SetActive(true);
  EXPECT_EQ(labels[2]->text, "+31");
}

TEST_F(FortuneWheelTest, FirstRunLabelsAndPrizesUseTheMultiplier) {
  for (int m : {1, 2}) {
    SCOPED_TRACE(m);
    hb::SettingsStore::Get().SetInt("MultiplierRef", m);
    MakeGame({100});
    MakeWheel(true);
    Frames(1);  // the first-run labels are written before the first frame
    EXPECT_EQ(labels[1]->text, "+" + std::to_string(int(std::ceil(100 * m * 0.5f))));
    EXPECT_EQ(labels[3]->text, "+" + std::to_string(150 * m));
    EXPECT_EQ(labels[5]->text, "Income x2 +150s");
    // Prize 2 pays 120 whatever its label says; prize 4 pays M × 150.
    gm->money = 0;
    spin->GetFirstPrice(2)();
    Seconds(2);
    EXPECT_FLOAT_EQ(gm->money, 120);
    spin->GetFirstPrice(4)();
    Seconds(2);
    EXPECT_FLOAT_EQ(gm->money, 120 + 150.0f * float(m));
    e.DestroyImmediate(canvas);
    e.DestroyImmediate(gm->object());
  }
}

// Money and experience arrive in equal shares as each icon lands, never up front.
TEST_F(FortuneWheelTest, PrizesPayInEqualSharesOnArrival) {
  MakeGame({1000});
  MakeWheel(false);
  gm->money = 0;
  auto prize4 = spin->GetPrice(4);
  EXPECT_EQ(gm->money, 0);  // asking for it does nothing
  prize4();
  EXPECT_EQ(gm->money, 0);
  // Each change is whole shares of 25 (icons that land in the same frame pay together).
  float last = 0;
  int icons = 0, changes = 0;
  for (int f = 0; f < 120; ++f) {
    Frames(1);
    if (gm->money != last) {
      ++changes;
      const float shares = (gm->money - last) / 25;
      EXPECT_FLOAT_EQ(shares, std::round(shares)) << "frame " << f;
    }
    last = gm->money;
    icons = std::max<int>(icons, int(canvas->childCount()) - 1);
  }
  EXPECT_FLOAT_EQ(gm->money, 500);
  EXPECT_GE(changes, 5);  // spread over the landings, not paid at once
  EXPECT_EQ(canvas->childCount(), 1);  // every icon went on landing
  EXPECT_GE(icons, 2);

  // X × 0.3 with X = 100, in 15 shares of the same single-precision value.
  gm->currentExp = 0;
  gm->gainExp = true;
  const float X = gm->maxExp;
  spin->GetPrice(3)();
  Seconds(2);
  EXPECT_FLOAT_EQ(gm->currentExp, (X * 0.3f) / 15 * 15);
}

TEST_F(FortuneWheelTest, BoostAndFreeSpinPrizes) {
  MakeGame({100});
  MakeWheel(false);
  gm->incomeBoostTime = 400;
  spin->GetPrice(6)();
  EXPECT_EQ(gm->incomeBoostTime, 150);
  spin->GetPrice(7)();
  EXPECT_EQ(gm->speedBoostTime, 150);
  for (float k : {8.0f, 0.0f, 2.5f, 9.0f, -1.0f}) {
    gm->freeSpinTimer = 300;
    spin->GetPrice(k)();
    EXPECT_EQ(gm->freeSpinTimer, 0) << "prize " << k;
    gm->freeSpinTimer = 300;
    spin->GetFirstPrice(k)();
    EXPECT_EQ(gm->freeSpinTimer, 0) << "first-run prize " << k;
  }
}

TEST_F(FortuneWheelTest, SpinEndsFiveTurnsPastItsSectorAndTheNextStartsThere) {
  MakeGame({100});
  MakeWheel(false);
  OnlySector(3);
  gm->freeSpinTimer = 100;  // the prize of sector 3 is 4 (money), no free spin
  wheel->TurnWheelForAds();
  EXPECT_EQ(wheel->_finalSector, 3);
  EXPECT_EQ(wheel->_finalAngle, 1960);
  EXPECT_FALSE(wheel->PaidTurnButton->interactable);
  EXPECT_FALSE(wheel->btnClose->interactable);
  Seconds(2);
  // Smootherstep: halfway at half time.
  EXPECT_NEAR(std::fmod(wheel->DiscAngle() + 360, 360.0f), std::fmod(1960.0f / 2, 360.0f), 2.0f);
  Seconds(2.1);
  EXPECT_FALSE(wheel->_isStarted);
  EXPECT_EQ(wheel->_startAngle, 160);
  EXPECT_NEAR(std::fmod(wheel->DiscAngle() + 360, 360.0f), 160, 0.5f);
  EXPECT_TRUE(wheel->PaidTurnButton->interactable);
  EXPECT_TRUE(wheel->btnClose->interactable);
  EXPECT_EQ(wheel->spinsFinished, 1);
  EXPECT_EQ(gm->freeSpinTimer > 0, true);  // a paid spin leaves the cooldown alone
}

TEST_F(FortuneWheelTest, SectorAnglesFollowTheSectorCount) {
  struct Case {
    int sectors;
    std::vector<float> angles;
  };
  const Case cases[] = {{8, {45, 90, 135, 180, 225, 270, 315, 360}}, {7, {51, 102, 153, 204, 255, 306, 357}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sectors);
    MakeGame({100});
    MakeWheel(false, c.sectors);
    for (int i = 0; i < c.sectors; ++i) {
      OnlySector(i);
      wheel->_isStarted = false;
      wheel->TurnWheelForFree();
      EXPECT_EQ(wheel->_finalAngle, c.angles[size_t(i)] + 1780) << "sector " << i;
    }
    e.DestroyImmediate(canvas);
    e.DestroyImmediate(gm->object());
  }
}

TEST_F(FortuneWheelTest, WeightZeroSectorsAreNeverDrawn) {
  MakeGame({100});
  MakeWheel(false);
  for (size_t k = 0; k < 8; ++k) wheel->Sectors[k].Probability = k % 2 ? 100.0f : 0.0f;
  std::set<int> drawn;
  for (int i = 0; i < 400; ++i) {
    wheel->_isStarted = false;
    wheel->TurnWheelForFree();
    drawn.insert(wheel->_finalSector);
  }
  EXPECT_EQ(drawn, (std::set<int>{1, 3, 5, 7}));
  // All weights 0: the draw is 0 and the first sector is taken.
  for (auto& s : wheel->Sectors) s.Probability = 0;
  wheel->_isStarted = false;
  wheel->TurnWheelForFree();
  EXPECT_EQ(wheel->_finalSector, 0);
}

TEST_F(FortuneWheelTest, FreeSpinCooldownCountsDownFromTenMinutes) {
  MakeGame({100});
  MakeWheel(false);
  OnlySector(0);  // experience, not a free spin
  Frames(1);
  EXPECT_TRUE(wheel->FreeTurnButton->interactable);
  EXPECT_EQ(FreeText(), "FREE");
  wheel->TurnWheelButtonClick();
  EXPECT_EQ(gm->freeSpinTimer, 600);
  EXPECT_EQ(UIManager::FormatTime(gm->freeSpinTimer), "10:00");
  Seconds(1);
  EXPECT_EQ(FreeText(), "09:59");
  EXPECT_FALSE(wheel->FreeTurnButton->interactable);
  // A second press meanwhile does nothing.
  wheel->TurnWheelButtonClick();
  EXPECT_LT(gm->freeSpinTimer, 600);
  Seconds(4);  // the spin is over: the free button still waits
  EXPECT_FALSE(wheel->FreeTurnButton->interactable);
  gm->freeSpinTimer = 0.01f;
  Frames(2);
  EXPECT_TRUE(wheel->FreeTurnButton->interactable);
  EXPECT_EQ(FreeText(), "FREE");
}

// A paid spin while a free spin was available left the free button pressable;
// pressing it restarted the spin and the running prize was lost.
TEST_F(FortuneWheelTest, FreeButtonStaysOffWhileASpinRuns) {
  MakeGame({100});
  MakeWheel(false);
  OnlySector(0);  // prize 1: a tenth of the next level's experience
  gm->freeSpinTimer = 0;
  gm->currentExp = 0;
  wheel->TurnWheelForAds();
  Frames(30);
  EXPECT_FALSE(wheel->FreeTurnButton->interactable);
  EXPECT_FALSE(wheel->FreeTurnButton->Click());
  const float ran = wheel->_currentLerpRotationTime;
  EXPECT_GT(ran, 0.4f);
  Seconds(4);
  EXPECT_EQ(wheel->spinsFinished, 1);
  EXPECT_TRUE(wheel->FreeTurnButton->interactable);
  Seconds(2);
  EXPECT_FLOAT_EQ(gm->currentExp, 10);  // the running prize arrived, once
}

TEST_F(FortuneWheelTest, WheelWithoutSectorsDoesNothingAndLogsOnce) {
  MakeGame({100});
  MakeWheel(false, 0);
  wheel->TurnWheelForAds();
  wheel->TurnWheelForFree();
  wheel->TurnWheelButtonClick();
  Frames(10);
  EXPECT_FALSE(wheel->_isStarted);
  EXPECT_EQ(CountLines("Fortune wheel Wheel has no sectors"), 1);
  EXPECT_TRUE(wheel->PaidTurnButton->interactable);
}

TEST_F(FortuneWheelTest, FirstRunWheelClosesItselfAndOffersTheFirstPad) {
  MakeGame({100, 200});
  hb::SceneObject* bottom = e.CreateObject("BottomUI");
  auto* ui = e.CreateObject("UIManager")->AddComponent<UIManager>();
  ui->BottomUI = bottom;
  MakeWheel(true, 8, false);
  ui->FirstSpinWheel = popup;
  Frames(1);
  EXPECT_FALSE(bottom->activeSelf());  // hidden while the first-run wheel is offered
  Seconds(1.6);
  ASSERT_TRUE(popup->activeSelf());
  Frames(1);
  EXPECT_FALSE(wheel->btnClose->interactable);
  OnlySector(1);  // prize 2: 120
  gm->money = 0;
  wheel->TurnWheelForFree();
  Seconds(3);
  EXPECT_FALSE(wheel->btnClose->interactable);
  Seconds(1.1);
  EXPECT_TRUE(wheel->btnClose->interactable);
  EXPECT_TRUE(popup->activeSelf());
  Seconds(3.1);
  EXPECT_FALSE(popup->activeSelf());
  EXPECT_FLOAT_EQ(gm->money, 120);
  EXPECT_TRUE(bottom->activeSelf());
  EXPECT_TRUE(gm->unlockOrder[0]->activeSelf());
  EXPECT_EQ(CountLines("1 is unlocked"), 1);
}

TEST(SpinAnimationTest, TurnsOnceAWholeTurnEachTimeItIsEnabled) {
  hb::Engine e;
  hb::SceneObject* o = e.CreateObject("Glow");
  auto* a = o->AddComponent<SpinAnimation>();
  a->spinAxis = {0, 0, 1};
  a->spinDuration = 1;
  double turned = 0;
  float last = 0;
  auto track = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      e.Frame(1.0 / 60);
      float z = o->transform.localEulerAngles().z;
      float d = std::fmod(z - last + 540.0f, 360.0f) - 180.0f;
      turned += d;
      last = z;
    }
  };
  track(120);
  EXPECT_NEAR(turned, 360, 8);
  o->SetActive(false);
  o->SetActive(true);
  track(120);
  EXPECT_NEAR(turned, 720, 8);
}

}  // namespace
