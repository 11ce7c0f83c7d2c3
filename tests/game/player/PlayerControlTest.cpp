/*
 * Exercises a PlayerControl on foot and, for one fuel check, as a car: movement, the idle marker,
 * the boost effect, gravity, the spawn timer, and moving goods and money. The fixture builds a
 * game manager, a joystick and a fully wired player. The tests then set inputs directly through
 * the scripted stick, the manager's level and timers or the player's position, advance simulated
 * time, and read the result back. Goods and money are reached either by placing the player inside
 * a trigger volume and running frames, or by calling the controller's own method, which leaves
 * contact out of the check.
 */
#include <functional>

#include "../goods/GoodsFixture.h"
#include "game/checkout/Cashier.h"
#include "game/checkout/MoneyPiile.h"
#include "game/player/PlayerControl.h"
#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/input/Joystick.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/TriggerVolume.h"

namespace goods_test {
namespace {

class PlayerTest : public GoodsFixture {
 protected:
  GameManager* gm = nullptr;
  PlayerControl* pc = nullptr;
  hb::Animator* anim = nullptr;
  // Stands in for the idle marker; it starts hidden, so a test that sees it active knows the
  // controller switched it on.
  hb::SceneObject* zzz = nullptr;

  void SetUp() override {
    GoodsFixture::SetUp();
    gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
    auto* joy = e.CreateObject("Joystick")->AddComponent<hb::Joystick>();
    hb::SceneObject* p = e.CreateObject("Player");
    p->SetTag("Player");
    // The start lies well away from the piles and shelves the tests build at the origin, x = -10
    // or z = 30, so contact begins only once PutAt moves the player there. The spawn test also
    // expects this exact position in oldPos.
    p->transform.SetPosition({20, 0, 20});
    auto* mover = p->AddComponent<hb::CharacterMover>();
    p->AddComponent<hb::CapsuleVolume>(0.5f, 2.0f, hb::Vec3{0, 1, 0});
    anim = p->AddComponent<hb::Animator>();
    Cart* cart = p->AddComponent<Cart>();
    cart->CartPos = MakeSlots(e.CreateObject("Stack", p), 40, {0, world::kItemStackStep, 0});
    zzz = e.CreateObject("ZZZ", p);
    zzz->SetActive(false);
    pc = p->AddComponent<PlayerControl>();
    pc->_characterController = mover;
    pc->_joystick = joy;
    pc->cart = cart;
    pc->animator = anim;
    pc->ZZZ = zzz;
  }
  // The value stays in force over the following frames until the next call, so letting go of the
  // stick needs an explicit zero.
  void Stick(hb::Vec2 v) { hb::Input::Get().SetScriptedStick(v, true); }
  // Places the player (a test shortcut for walking there).
  void PutAt(hb::Vec3 p) { pc->object()->transform.SetPosition(p); }
  Cart* cart() { return pc->cart.get(); }
};

TEST_F(PlayerTest, StickMovesAgainstItsAxesCappedAtTwelve) {
  struct Case {
    hb::Vec2 stick;
    float speed, boost;
    hb::Vec3 velocity;
  };
  // How far the stick is pushed does not scale the speed: 0.6 at speed 5 and boost 2 still gives
  // the full 10, and -0.2 at speed 6 gives 6. With boost 3 the product is 15, which the cap cuts
  // to 12. Signs flip on both axes, so a stick at +x moves towards -x.
  for (Case c : {Case{{0.6f, 0}, 5, 2, {-10, 0, 0}}, Case{{0.6f, 0}, 5, 3, {-12, 0, 0}}, Case{{0, 1}, 6, 1, {0, 0, -6}},
                 Case{{0, -0.2f}, 6, 1, {0, 0, 6}}}) {
    pc->speed = c.speed;
    gm->SetEnabled(false);  // holds the boost still (its frame recomputes it from the boost timer)
    gm->speedBoost = c.boost;
    Stick(c.stick);
    Frames(1);
    EXPECT_NEAR(pc->_velocity.x, c.velocity.x, 1e-4f);
    EXPECT_NEAR(pc->_velocity.z, c.velocity.z, 1e-4f);
    // The animator receives the length of the final velocity, after boost and cap, so the second
    // case expects 12 and not 15.
    EXPECT_NEAR(anim->GetFloat("Speed"), c.velocity.Length(), 1e-4f);
    // facing along the velocity
    EXPECT_GT(hb::Dot(pc->transform().forward(), c.velocity.Normalized()), 0.999f);
  }
}

TEST_F(PlayerTest, IdleMarkerShowsAfterFifteenStillSeconds) {
  Stick({0, 0.5f});
  Frames(2);
  Stick({0, 0});
  // Taken before the first frame with a centred stick, to show that stopping leaves the player
  // facing the way it last walked.
  hb::Quat facing = pc->transform().rotation();
  Frames(2);
  EXPECT_EQ(anim->GetFloat("Speed"), 0.0f);
  EXPECT_EQ(pc->transform().rotation(), facing);
  // Together with the two frames above this stays just short of 15 s; the extra second below
  // crosses it.
  Seconds(14.5);
  EXPECT_FALSE(zzz->activeSelf());
  Seconds(1);
  EXPECT_TRUE(zzz->activeSelf());
  Stick({0.3f, 0});
  Frames(1);
  EXPECT_FALSE(zzz->activeSelf());
  EXPECT_LT(pc->idleTime, 0.1f);
}

// Standing still while working where it stands is not idling: serving a
// line at the checkout, collecting money, unloading at a shelf. Each work
// starts after 12 still seconds; the marker then waits 15 s from the work's
// end. Standing at a checkout with nobody in line is no work.
TEST_F(PlayerTest, WorkingWhereItStandsKeepsTheIdleMarkerAway) {
  Cashier* till = e.CreateObject("Checkout")->AddComponent<Cashier>();
  pc->cashier = till;
  gm->moneyPerPack = 10;
  // One kind of standing still: start carries out the activity, stop ends it, and work tells
  // whether it should restart the idle wait.
  struct Case {
    const char* what;
    std::function<void()> start, stop;
    bool work;
  };
  const Case cases[] = {
      {"serving a line",
       [&] {
         till->playerIsHere = true;
         till->inLine = 2;
         Seconds(8);
       },
       [&] { till->playerIsHere = false, till->inLine = 0; }, true},
      {"collecting money",
       [&] {
         hb::SceneObject* o = e.CreateObject("MoneyPile");
         o->SetTag("MoneyPile");
         o->transform.SetPosition({0, 0, 30});
         o->AddComponent<hb::BoxVolume>(hb::Vec3{2, 2, 2});
         auto* mp = o->AddComponent<MoneyPiile>();
         mp->pos = MakeSlots(o, 10, {0, 0.1f, 0});
         mp->currentQuantity = 100;
         PutAt({0, 0, 30});
         Seconds(1);
         EXPECT_FLOAT_EQ(mp->currentQuantity, 0);
       },
       [&] {
         PutAt({20, 0, 20});
       },
       true},
      {"unloading at a shelf",
       [&] {
         Shelf* shelf = MakeShelf(7, 0, 12, {-10, 0, 0});
         shelf->object()->AddComponent<hb::BoxVolume>(hb::Vec3{2, 2, 2});
         for (int i = 0; i < 8; ++i) Give(cart(), 7, i);
         Frames(2);
         PutAt({-10, 0, 0});
         Seconds(2);
         EXPECT_EQ(shelf->currentQuantity, 8);
       },
       [&] {
         PutAt({20, 0, 20});
       },
       true},
      {"at an empty checkout",
       [&] {
         // The player is present but inLine stays 0, so this is the counter-case: presence alone
         // must not hold the marker back.
         till->playerIsHere = true;
         Seconds(2);
       },
       [&] { till->playerIsHere = false; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One moving frame hides the marker left showing by the previous case and restarts the idle
    // count, so each case begins from zero.
    Stick({0.3f, 0});
    Frames(1);
    Stick({0, 0});
    Seconds(12);
    c.start();
    c.stop();
    // After 12 s of standing, the activity and these 5 s, an uninterrupted wait is past 15 s (12 +
    // 2 + 5 = 19 at the empty checkout) and the marker shows. If work restarted the wait, only
    // about 5 s have passed and it stays hidden; 11 s more bring that to 16.
    Seconds(5);
    EXPECT_EQ(zzz->activeSelf(), !c.work) << "5 s after the work";
    Seconds(11);
    EXPECT_TRUE(zzz->activeSelf()) << "16 s after the work";
  }
}

TEST_F(PlayerTest, AStickBelowTheThresholdNeitherMovesNorTurns) {
  Stick({0, 0.5f});
  Frames(1);
  const hb::Quat facing = pc->transform().rotation();
  const hb::Vec3 at = pc->transform().position();
  // Not zero, but too small to count as input. Its direction differs from the earlier push along
  // z, so a controller that normalised it would visibly turn the player.
  Stick({0.000001f, 0});
  Frames(3);
  EXPECT_EQ(pc->_velocity.x, 0.0f);
  EXPECT_EQ(pc->_velocity.z, 0.0f);
  EXPECT_EQ(pc->transform().rotation(), facing);
  EXPECT_LT(hb::Distance(pc->transform().position(), at), 1e-5f);
  EXPECT_GT(pc->idleTime, 0.04f);  // not moving counts as idle
}

TEST_F(PlayerTest, SpeedEffectFollowsTheBoostTimer) {
  auto* speedy = e.CreateObject("Speedy", pc->object());
  speedy->SetActive(false);
  pc->Speedy = speedy;
  // The manager stays enabled here, unlike in the movement test, because its own frame turns the
  // remaining boost time into speedBoost and lets it run out.
  gm->speedBoostTime = 0.5f;
  Frames(1);
  EXPECT_TRUE(speedy->activeSelf());
  EXPECT_FLOAT_EQ(gm->speedBoost, 2);
  Seconds(0.6);
  EXPECT_FALSE(speedy->activeSelf());
}

TEST_F(PlayerTest, GravityPullsOnlyWhileTheMoverIsAirborne) {
  // Off the navigation mesh the mover stays grounded: no vertical speed.
  Stick({0.5f, 0});
  Frames(2);
  EXPECT_EQ(pc->_velocity.y, 0.0f);
  // Without a mover nothing holds the character up.
  pc->_characterController = nullptr;
  pc->gravity = 6;
  // A frame of exactly 0.1 s makes the expected value 6 × 0.1 = 0.6 downwards. Accumulating would
  // give 1.2 after the second frame.
  e.Frame(0.1);
  EXPECT_NEAR(pc->_velocity.y, -0.6f, 1e-4f);  // recomputed every frame, not accumulated
  e.Frame(0.1);
  EXPECT_NEAR(pc->_velocity.y, -0.6f, 1e-4f);
}

TEST_F(PlayerTest, SpawnTimeCountsFromTheLastEnable) {
  Seconds(2);
  EXPECT_NEAR(pc->spawnTime, 2.0f, 0.05f);
  pc->SetEnabled(false);
  // Read with no frame in between: disabling clears the timer at once, and it stays at zero until
  // the controller is enabled again.
  EXPECT_EQ(pc->spawnTime, 0.0f);
  Seconds(1);
  EXPECT_EQ(pc->spawnTime, 0.0f);
  pc->SetEnabled(true);
  Seconds(0.5);
  EXPECT_NEAR(pc->spawnTime, 0.5f, 0.05f);
  EXPECT_EQ(pc->oldPos, (hb::Vec3{20, 0, 20}));  // where the controller started
}

TEST_F(PlayerTest, StandingInAPileFillsUpToTheCapacity) {
  Stack* pile = MakePile(world::kCorn, 30, 6, {0, 0, 0});
  pile->object()->SetTag("Stack");
  pile->object()->AddComponent<hb::BoxVolume>(hb::Vec3{2, 2, 2});
  Frames(1);
  // The level is set rather than maxCart because the manager derives maxCart from it as frames
  // run. Of the 30 items 12 fit, leaving 18 in the pile.
  gm->level = 3;  // capacity 12
  PutAt({0, 0, 0});
  Seconds(3);
  EXPECT_EQ(gm->maxCart, 12);
  EXPECT_EQ(Occupied(cart()), 12);
  EXPECT_EQ(pile->currentQuantity, 18);
}

TEST_F(PlayerTest, TheCarPicksUpOnlyWithFuel) {
  Stack* pile = MakePile(world::kCorn, 30, 6, {0, 0, 0});
  pc->car = true;
  // Exactly 1 is still refused, so this pins the edge of the last second of fuel. No frames run
  // between the calls, so the fuel stays as set and taking reflects Grab alone.
  gm->truckTime = 1;
  pc->Grab(pile);
  EXPECT_FALSE(cart()->taking);
  gm->truckTime = 50;
  pc->Grab(pile);
  EXPECT_TRUE(cart()->taking);
}

TEST_F(PlayerTest, WalkingIntoAShelfUnloadsOnlyItsProduct) {
  Shelf* shelf = MakeShelf(7, 0, 6, {-10, 0, 0});
  shelf->object()->AddComponent<hb::BoxVolume>(hb::Vec3{2, 2, 2});
  // Three items of product 2 surround two of product 7, so unloading has to pick from the middle
  // of the stack: 2 reach the shelf and 3 stay.
  for (int i = 0; i < 5; ++i) Give(cart(), i % 2 ? 7 : 2, i);  // 2 7 2 7 2
  Frames(2);
  PutAt({-10, 0, 0});
  Seconds(2);
  EXPECT_EQ(shelf->currentQuantity, 2);
  EXPECT_EQ(cart()->cart.size(), 3u);
  EXPECT_EQ(cart()->CountOf(7), 0);
  // A second visit with none of the product triggers nothing.
  PutAt({20, 0, 20});
  Frames(3);
  PutAt({-10, 0, 0});
  Frames(3);
  EXPECT_FALSE(cart()->taking);
  EXPECT_EQ(cart()->cart.size(), 3u);
}

TEST_F(PlayerTest, CollectingFromAMoneyPileMovesOnePackPerStep) {
  struct Case {
    float pile;
    std::vector<float> afterSteps;  // money the player holds after each step
  };
  // A pile of 37 goes in packs of 10 with a last step of 7, never below zero. A pile of 150 gives
  // up 60 in a single step despite the same pack size, leaving 90.
  for (Case c : {Case{37, {10, 20, 30, 37}}, Case{150, {60}}}) {
    hb::SceneObject* o = e.CreateObject("MoneyPile");
    auto* mp = o->AddComponent<MoneyPiile>();
    mp->pos = MakeSlots(o, 10, {0, 0.1f, 0});
    mp->currentQuantity = c.pile;
    gm->money = 0;
    gm->moneyPerPack = 10;
    for (float expected : c.afterSteps) {
      pc->TakeMyMoney(mp);
      EXPECT_TRUE(pc->takingMoney);
      pc->TakeMyMoney(mp);  // one step at a time
      EXPECT_FLOAT_EQ(gm->money, expected);
      // takingMoney is released by the next frame, not by the call itself; until then a repeated
      // call moves nothing.
      Frames(1);
      EXPECT_FALSE(pc->takingMoney);
    }
    if (c.pile == 150) {
      EXPECT_FLOAT_EQ(mp->currentQuantity, 90);
    }
    e.DestroyImmediate(o);
  }
}

}  // namespace
}  // namespace goods_test
