// The delivery car: boarding hands the stack over and fills the tank, the car
// turns at its own rate and takes nothing in its last second of fuel, and when
// the fuel runs out the player is back on foot while the goods left in the car
// are sold for half their base income.
#include <algorithm>

#include "../goods/GoodsFixture.h"
#include "game/player/CamFollow.h"
#include "game/player/CarAnimation.h"
#include "game/player/PlayerControl.h"
#include "game/player/TapKetHang.h"
#include "game/rewards/SpinTransform.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/input/Joystick.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace goods_test {
namespace {

class CarTest : public GoodsFixture {
 protected:
  GameManager* gm = nullptr;
  PlayerControl* walker = nullptr;
  PlayerControl* car = nullptr;
  hb::CapsuleVolume* carVolume = nullptr;
  hb::SceneObject* driver = nullptr;
  CarAnimation* looks = nullptr;
  hb::Image* gaugeFill = nullptr;
  hb::Text* gaugeText = nullptr;
  hb::AudioSource* engine = nullptr;
  TapKetHang* sale = nullptr;
  std::vector<float> flights;  // the money icons flown, by amount
  const hb::Vec3 parking{30, 0, 0};

  void SetUp() override {
    GoodsFixture::SetUp();
    flights.clear();
    GameManager::moneyEffect = [this](float amount, hb::Transform*) { flights.push_back(amount); };
    gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
    gm->level = 3;
    auto* joy = e.CreateObject("Joystick")->AddComponent<hb::Joystick>();
    e.CreateObject("CamFollow")->AddComponent<CamFollow>();
    sale = e.CreateObject("TapKetHang")->AddComponent<TapKetHang>();

    // The car: parked, untagged, its controller off; the driver three levels
    // down.
    hb::SceneObject* c = e.CreateObject("PlayerWithCar");
    c->transform.SetPosition(parking);
    auto* carMover = c->AddComponent<hb::CharacterMover>();
    carVolume = c->AddComponent<hb::CapsuleVolume>(1.0f, 2.0f, hb::Vec3{0, 1, 0});
    hb::SceneObject* truck = e.CreateObject("Truck", c);
    hb::SceneObject* body = e.CreateObject("Body", truck);
    driver = e.CreateObject("Driver", body);
    driver->SetActive(false);
    hb::SceneObject* bed = e.CreateObject("Bed", truck);
    hb::SceneObject* seat = e.CreateObject("Seat", body);
    Cart* carCart = c->AddComponent<Cart>();
    carCart->CartPos = MakeSlots(e.CreateObject("holder", bed), 80, {0, world::kItemStackStep, 0});
    car = c->AddComponent<PlayerControl>();
    car->car = true;
    car->rotationSpeed = 90;
    car->speed = 8;
    car->_characterController = carMover;
    car->_joystick = joy;
    car->cart = carCart;
    car->driver = driver;
    car->SetEnabled(false);

    hb::SceneObject* p = e.CreateObject("Player");
    p->SetTag("Player");
    p->transform.SetPosition({20, 0, 0});
    auto* mover = p->AddComponent<hb::CharacterMover>();
    p->AddComponent<hb::CapsuleVolume>(0.5f, 2.0f, hb::Vec3{0, 1, 0});
    Cart* cart = p->AddComponent<Cart>();
    cart->CartPos = MakeSlots(e.CreateObject("Stack", p), 40, {0, world::kItemStackStep, 0});
    walker = p->AddComponent<PlayerControl>();
    walker->_characterController = mover;
    walker->_joystick = joy;
    walker->cart = cart;
    walker->seat = seat;
    walker->carCart = carCart;
    car->mainPlayer = p;

    // The looks, on a child of the car: wheels, engine and the fuel gauge.
    {
      hb::ConstructionScope scope(e);
      looks = truck->AddComponent<CarAnimation>();
      looks->truckBody = body;
      looks->truckCart = bed;
      looks->scaleAmount = 0.1f;
      looks->wheel1 = e.CreateObject("Wheels1", truck)->AddComponent<SpinTransform>();
      looks->wheel2 = e.CreateObject("Wheels2", truck)->AddComponent<SpinTransform>();
      looks->trailEffect = hb::Template("Puff", [](hb::SceneObject& root) {
        auto* fx = root.AddComponent<hb::ParticleEffect>();
        fx->loop = false;
        fx->duration = 0.1f;
        fx->lifetime = 0.5f;
        fx->burst = 3;
        fx->playOnEnable = true;
      });
      engine = e.CreateObject("Engine", truck)->AddComponent<hb::AudioSource>();
      looks->engineSound = engine;
      hb::SceneObject* gauge = e.CreateObject("Gauge");
      gaugeFill = e.CreateObject("Fill", gauge)->AddComponent<hb::Image>();
      gaugeText = e.CreateObject("Label", gauge)->AddComponent<hb::Text>();
      looks->fuelImage = gaugeFill;
      looks->fuelText = gaugeText;
    }
    Frames(1);
  }
  void TearDown() override {
    GameManager::moneyEffect = nullptr;
    hb::Input::Get().SetScriptedStick({0, 0}, false);
  }
  void Stick(hb::Vec2 v) { hb::Input::Get().SetScriptedStick(v, true); }
  Cart* walkerCart() { return walker->cart.get(); }
  Cart* carCart() { return car->cart.get(); }
  void Board() {
    walker->GetCar(carVolume);
    Seconds(0.6);
  }
  // Every slot holds at most one item and every listed item sits in a slot.
  static void ExpectOneItemPerSlot(const Cart* c) {
    int held = 0;
    for (auto& s : c->CartPos) {
      ASSERT_LE(s->childCount(), 1);
      held += s->childCount();
    }
    EXPECT_EQ(held, int(c->cart.size()));
  }
};

TEST_F(CarTest, BoardingHandsTheStackOverInOrderAndFillsTheTank) {
  const int32_t ids[] = {1, 2, 2, 3, 1, 5};
  std::vector<hb::SceneObject*> items;
  for (int i = 0; i < 6; ++i) items.push_back(Give(walkerCart(), ids[i], i));
  walker->GetCar(carVolume);
  EXPECT_FALSE(walker->enabled());
  Seconds(0.3);
  EXPECT_FALSE(car->enabled());  // still in the air
  Seconds(0.3);
  EXPECT_TRUE(car->enabled());
  EXPECT_EQ(car->object()->tag(), "Player");
  EXPECT_TRUE(driver->activeSelf());
  EXPECT_FALSE(walker->object()->activeSelf());
  EXPECT_NEAR(gm->truckTime, 180, 0.3f);
  EXPECT_EQ(walkerCart()->cart.size(), 0u);
  EXPECT_EQ(Occupied(walkerCart()), 0);
  ASSERT_EQ(carCart()->cart.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(carCart()->cart[size_t(i)].get(), items[size_t(i)]);
    EXPECT_EQ(carCart()->CartPos[size_t(i)]->child(0), items[size_t(i)]);
    EXPECT_EQ(SlotProduct(carCart(), i), ids[i]);
  }
  EXPECT_EQ(CamFollow::instance->player.get(), car->object());
}

TEST_F(CarTest, TheLimitWhileDrivingIsFortyOrEightyFromLevelTwentyOne) {
  struct Case {
    int32_t level, driving, onFoot;
  };
  for (Case c : {Case{3, 40, 12}, Case{20, 40, 29}, Case{21, 80, 30}, Case{35, 80, 44}}) {
    gm->level = c.level;
    gm->truckTime = 100;
    Frames(1);
    EXPECT_EQ(gm->maxCart, c.driving) << c.level;
    gm->truckTime = -100;
    Frames(1);
    EXPECT_EQ(gm->maxCart, c.onFoot) << c.level;  // uncapped on foot
  }
}

TEST_F(CarTest, TheCarTurnsAtItsRotationSpeed) {
  Board();
  car->transform().SetRotation(hb::Quat::Identity());  // facing +z
  Stick({1, 0});                                       // toward −x: a quarter turn away
  Seconds(0.5);
  const hb::Vec3 f = car->transform().forward();
  const float turned = std::atan2(-f.x, f.z) * hb::kRad2Deg;
  EXPECT_NEAR(turned, 45, 2.0f);  // 90° a second
  Seconds(0.6);
  EXPECT_GT(hb::Dot(car->transform().forward(), {-1, 0, 0}), 0.9999f);
}

TEST_F(CarTest, InItsLastSecondOfFuelTheCarTakesNothingFromAPile) {
  Board();
  Stack* pile = MakePile(1, 10, 10, car->transform().position());
  gm->truckTime = 0.5f;
  car->Grab(pile);
  Frames(5);
  EXPECT_EQ(carCart()->cart.size(), 0u);
  EXPECT_EQ(pile->currentQuantity, 10);
  gm->truckTime = 5;
  car->Grab(pile);
  Frames(5);
  EXPECT_GT(carCart()->cart.size(), 0u);
}

TEST_F(CarTest, OutOfFuelThePlayerWalksAgainAndTheGoodsSellForHalf) {
  Board();
  Stick({0, -1});
  Seconds(1);
  Stick({0, 0});
  const hb::Vec3 stoppedAt = car->transform().position();
  ASSERT_GT(hb::Distance(stoppedAt, parking), 3.0f);
  for (int i = 0; i < 4; ++i) Give(carCart(), 3, i);  // 4 × 10
  for (int i = 4; i < 6; ++i) Give(carCart(), 5, i);  // 2 × 22
  const float sum = 4 * world::GoodsById(3)->income + 2 * world::GoodsById(5)->income;
  gm->truckTime = 0.01f;
  Frames(2);
  EXPECT_FLOAT_EQ(gm->truckTime, -100);
  EXPECT_FALSE(car->enabled());
  EXPECT_EQ(car->object()->tag(), "Untagged");
  EXPECT_NEAR(hb::Distance(car->transform().position(), parking), 0, 1e-4f);
  EXPECT_TRUE(walker->object()->activeSelf());
  EXPECT_TRUE(walker->enabled());
  EXPECT_NEAR(hb::Distance(walker->transform().position(), stoppedAt), 0, 0.2f);
  EXPECT_FALSE(driver->activeSelf());
  EXPECT_EQ(CamFollow::instance->player.get(), walker->object());
  EXPECT_EQ(carCart()->cart.size(), 0u);
  Frames(8);
  ASSERT_EQ(flights.size(), 6u);  // one a frame
  for (float f : flights) EXPECT_FLOAT_EQ(f, sum / 12);
  EXPECT_FLOAT_EQ(sale->soldOff, sum / 2);
  EXPECT_EQ(sale->trips, 1);
  Frames(3);
  EXPECT_EQ(Occupied(carCart()), 0);
  // The offer stays silent for 3 s after coming back on foot.
  EXPECT_LT(walker->spawnTime, 3.0f);
}

TEST_F(CarTest, AnEmptyCarSellsNothing) {
  Board();
  gm->truckTime = 0.01f;
  Frames(10);
  EXPECT_TRUE(flights.empty());
  EXPECT_EQ(sale->trips, 1);
}

// A pick-up still running on the car's stack when the fuel runs out used to
// be sold off as if it were complete and then kept filling the parked car; the
// next boarding then put the player's items into slots already holding one.
TEST_F(CarTest, APickUpStillRunningWhenTheFuelRunsOutEndsBeforeTheSale) {
  Board();
  Stack* pile = MakePile(1, 16, 16, car->transform().position());
  car->Grab(pile);
  Frames(6);  // a few items on, the pick-up still going
  ASSERT_TRUE(carCart()->taking);
  gm->truckTime = 0.01f;
  Frames(1);
  Seconds(1);
  EXPECT_EQ(carCart()->cart.size(), 0u);
  EXPECT_EQ(Occupied(carCart()), 0);
  EXPECT_FALSE(carCart()->taking);
  const int32_t taken = 16 - pile->currentQuantity;
  EXPECT_EQ(int32_t(flights.size()), taken);  // every item taken was paid for, each once
  // Boarding again with three items: each lands in its own slot.
  Seconds(3);
  for (int i = 0; i < 3; ++i) Give(walkerCart(), 2, i);
  Board();
  EXPECT_EQ(carCart()->cart.size(), 3u);
  ExpectOneItemPerSlot(carCart());
}

TEST_F(CarTest, BoardingWhileEitherStackStillFillsPutsEachItemInItsOwnSlot) {
  // The car's stack is filling from a pile beside the parked car, and the
  // player's own from another.
  Stack* carPile = MakePile(2, 16, 16, parking);
  carCart()->Add(carPile, 40);
  Stack* walkPile = MakePile(1, 16, 16, walker->transform().position());
  walkerCart()->Add(walkPile, 40);
  Frames(3);
  ASSERT_TRUE(carCart()->taking && walkerCart()->taking);
  Board();
  Seconds(1);
  EXPECT_FALSE(carCart()->taking);
  ExpectOneItemPerSlot(carCart());
  EXPECT_EQ(int32_t(carCart()->cart.size()), (16 - carPile->currentQuantity) + (16 - walkPile->currentQuantity));
}

TEST_F(CarTest, ExhaustPuffsAreRemovedOnceTheyHaveFaded) {
  Board();
  Stick({0, 1});
  Seconds(3);
  EXPECT_GT(CountNamed("Puff"), 0);
  Stick({0, 0});
  Seconds(2);
  EXPECT_EQ(CountNamed("Puff"), 0);
}

TEST_F(CarTest, TheGaugeShowsTheFuelAndTheEngineIdlesWhenTheCarStands) {
  Board();
  gm->SetEnabled(false);  // holds the fuel still
  gm->truckTime = 90;
  Stick({0, 0});
  Frames(2);
  EXPECT_FLOAT_EQ(gaugeFill->fillAmount, 0.5f);
  EXPECT_EQ(gaugeText->text, "01:30");
  EXPECT_TRUE(gaugeFill->object()->parent()->activeSelf());
  EXPECT_FLOAT_EQ(engine->volume, 0.4f);
  EXPECT_FALSE(looks->wheel1->enabled());
  Stick({0, 1});
  Frames(2);
  EXPECT_TRUE(looks->wheel1->enabled() && looks->wheel2->enabled());
  EXPECT_FLOAT_EQ(engine->volume, 1.0f);
  gm->truckTime = 0;
  Frames(1);
  EXPECT_FLOAT_EQ(engine->volume, 0.0f);
  EXPECT_FALSE(gaugeFill->object()->parent()->activeSelf());
}

}  // namespace
}  // namespace goods_test
