// Offering the next entry and the camera that turns to it, and the one-shot
// spawner with its first-time banner.
#include "CoreFixture.h"
#include "game/core/FocusCamera.h"
#include "game/core/GreeneryFocus.h"
#include "game/core/TemplateActivator.h"
#include "game/core/Unlock.h"
#include "platform/render/CameraRig.h"

using namespace core_test;

namespace {

// Steps the engine in sixtieths of a second and samples scene objects to check when things appear
// and vanish. A focus request comes straight from a test, from the game manager's offer of an
// entry or from greenery switched on in play; it turns the rig's object on, moves its follow
// target and keeps one marker in the scene until the view goes off. The spawner tests switch on
// one object instead and watch the copy, the banner and the stored key that decides whether the
// banner slides.
class FocusTest : public CoreFixture {
 protected:
  FocusCamera* fc = nullptr;
  hb::CameraRig* rig = nullptr;

  // The real focus camera replaces the fixture's recorder.
  void MakeFocusCamera() {
    hb::SceneObject* rigObj = e.CreateObject("FocusRig");
    rigObj->SetTag("FocusCamera");
    rig = rigObj->AddComponent<hb::CameraRig>();
    // ViewOn reads this object's active state, so the rig has to start switched off.
    rigObj->SetActive(false);
    fc = e.CreateObject("FocusCamera")->AddComponent<FocusCamera>();
    fc->virtualCamera = rig;
  }
  bool ViewOn() const { return rig->object()->activeSelf(); }
  int Markers() {
    int n = 0;
    e.ForEachObject([&](hb::SceneObject* o) { n += o->name == "FocusMarker" && o->alive(); });
    return n;
  }
  // Seconds until the view goes off, sampled each frame (−1: never within
  // `limit`).
  double OnFor(double limit) {
    double t = 0;
    while (ViewOn() && t < limit) {
      Frames(1);
      t += 1.0 / 60;
    }
    // The -1 is far from the durations the tests expect, so a view that never ends fails the same
    // comparison as one that ends at the wrong time.
    return ViewOn() ? -1 : t;
  }
};

TEST_F(FocusTest, OpeningEntryTwoOffersEntryThreeAndShowsItASecondLaterForThreeSeconds) {
  MakeFocusCamera();
  GameManager* gm = MakeGameManager(5);
  for (int i = 0; i < 5; ++i) {
    hb::ConstructionScope scope(e);
    auto* u = Pad(gm->unlockOrder[size_t(i)].get())->AddComponent<Unlock>();
    u->price = 100;
    u->unlock = Content(gm->unlockOrder[size_t(i)].get());
  }
  Content(gm->unlockOrder[3].get())->SetTag("Shelf corner");  // not plain: deserves the camera
  gm->currentUnlocked = 2;
  Frames(3);
  // Clearing the remaining price stands for a full payment and starts the opening of entry 2.
  Pad(gm->unlockOrder[2].get())->GetComponent<Unlock>()->remain = 0;
  // 19 frames are 0.317 s, just past the opening, so the delay measured below starts close to its
  // end.
  Frames(19);  // the 0.3 s opening
  ASSERT_EQ(gm->currentUnlocked, 3);
  EXPECT_TRUE(gm->unlockOrder[3]->activeSelf());
  EXPECT_EQ(gm->focusPosition, Pad(gm->unlockOrder[3].get())->transform.position());
  double off = 0;
  // The two-second cap makes a view that never comes fail the checks below instead of looping
  // forever.
  while (!ViewOn() && off < 2) {
    Frames(1);
    off += 1.0 / 60;
  }
  EXPECT_NEAR(off, 1.0, 0.05);
  ASSERT_TRUE(ViewOn());
  EXPECT_EQ(rig->follow->transform.position(), Pad(gm->unlockOrder[3].get())->transform.position());
  EXPECT_NEAR(OnFor(5), 3.0, 0.05);
  // The marker goes with the focus.
  EXPECT_EQ(Markers(), 0);
}

TEST_F(FocusTest, APlainAreaGetsNoFocusButSetsTheFocusPosition) {
  MakeFocusCamera();
  GameManager* gm = MakeGameManager(3);  // every content tagged "Area"
  // Moves the entry off its default place at x = 10, so the expected position can only come from
  // this entry.
  gm->unlockOrder[1]->transform.localPosition = {7, 0, -3};
  Frames(2);
  gm->currentUnlocked = 1;
  gm->UpdateUnlocked();
  EXPECT_EQ(gm->focusPosition, hb::Vec3(7, 0, -3));
  // Two seconds outlast the one-second delay that a focus has after an offer, so a view that was
  // merely late would show here.
  e.RunFor(2.0);
  EXPECT_FALSE(ViewOn());
  EXPECT_EQ(Markers(), 0);
}

TEST_F(FocusTest, AFocusWaitsForAPendingLevelUpReward) {
  MakeFocusCamera();
  GameManager* gm = MakeGameManager(0);
  hb::SceneObject* target = e.CreateObject("Target");
  Frames(2);
  gm->gainExp = false;
  fc->SetCameraFocus(target);
  // Longer than a whole focus: the request has to be held back, not run out unseen while the
  // reward is pending.
  e.RunFor(5.0);
  EXPECT_FALSE(ViewOn());
  gm->gainExp = true;  // the reward is taken
  gm->currentExp = 0;
  Frames(2);
  EXPECT_TRUE(ViewOn());
  EXPECT_NEAR(OnFor(5), 3.0, 0.05);
}

TEST_F(FocusTest, ASecondRequestReplacesTheFirstAndRunsItsFullTime) {
  MakeFocusCamera();
  MakeGameManager(0);
  hb::SceneObject* a = e.CreateObject("A");
  hb::SceneObject* b = e.CreateObject("B");
  b->transform.SetPosition({5, 0, 5});
  Frames(2);
  fc->SetCameraFocus(a);
  // Uses up a second of the first focus; if the second request inherited the clock, only two
  // seconds would be left for it.
  e.RunFor(1.0);
  fc->SetCameraFocus(b);
  // Read before another frame runs, so the target must move within the call itself.
  EXPECT_EQ(rig->follow->transform.position(), hb::Vec3(5, 0, 5));
  // One marker at a time: the replaced one is gone.
  Frames(1);
  EXPECT_EQ(Markers(), 1);
  EXPECT_NEAR(OnFor(5), 3.0, 0.05);
  EXPECT_EQ(Markers(), 0);
}

// Builds the activator with its watched object, trigger and banner. Copies are counted among the
// children of the watched object's parent, which is where the activator puts them.
class TemplateActivatorTest : public CoreFixture {
 protected:
  hb::SceneObject* parent = nullptr;
  hb::SceneObject* watch = nullptr;
  hb::SceneObject* tough = nullptr;
  hb::SceneObject* banner = nullptr;
  TemplateActivator* ta = nullptr;

  void Make(bool withParent = true) {
    parent = e.CreateObject("Parent");
    watch = e.CreateObject("Watch", withParent ? parent : nullptr);
    tough = e.CreateObject("Tough");
    tough->SetActive(false);
    banner = e.CreateObject("Banner");
    banner->transform.localPosition = {0, 500, 0};
    hb::ConstructionScope scope(e);
    ta = e.CreateObject("Activator")->AddComponent<TemplateActivator>();
    ta->objectToWatch = watch;
    // The template builds nothing; its name is what Copies looks for.
    ta->templateToInstantiate = hb::Template("Sign", [](hb::SceneObject&) {});
    ta->tough = tough;
    ta->targetToEnable = banner;
  }
  int Copies() const {
    int n = 0;
    for (hb::SceneObject* c : parent->children()) n += c->name == "Sign";
    return n;
  }
};

TEST_F(TemplateActivatorTest, TheFirstRunSlidesTheBannerAndStoresTheKey) {
  Make();
  Frames(2);
  // The banner was created switched on, so the activator itself has to hide it before anything is
  // spawned.
  EXPECT_FALSE(banner->activeSelf());
  EXPECT_EQ(Copies(), 0);
  tough->SetActive(true);
  Frames(2);
  ASSERT_EQ(Copies(), 1);
  hb::SceneObject* copy = ta->copy.get();
  EXPECT_EQ(copy->transform.localPosition, hb::Vec3(-3.07f, -0.07f, 0.05f));
  EXPECT_TRUE(banner->activeSelf());
  EXPECT_TRUE(hb::SettingsStore::Get().HasKey("TemplateInstantiatedOnce"));
  e.RunFor(1.1);
  // The slide goes 1020 down from the starting height of 500, to -520.
  EXPECT_NEAR(banner->transform.localPosition.y, 500 - 1020, 1);
  // About 4.1 s after the spawn the banner is still on; 1.2 s later it is off and back at its
  // starting height.
  e.RunFor(3.0);
  EXPECT_TRUE(banner->activeSelf());
  e.RunFor(1.2);
  EXPECT_FALSE(banner->activeSelf());
  EXPECT_NEAR(banner->transform.localPosition.y, 500, 1);
  EXPECT_TRUE(Logged("Target hidden again after sliding."));
  // The trigger is still on, yet no second copy may follow.
  e.RunFor(2.0);
  EXPECT_EQ(Copies(), 1);
}

TEST_F(TemplateActivatorTest, ALaterRunShowsTheBannerTwoSecondsWithoutSliding) {
  // The key must be stored before the activator exists, as an earlier run would have left it.
  hb::SettingsStore::Get().SetInt("TemplateInstantiatedOnce", 1);
  Make();
  tough->SetActive(true);
  Frames(3);
  EXPECT_EQ(Copies(), 1);
  EXPECT_TRUE(banner->activeSelf());
  e.RunFor(1.0);
  // An exact comparison, since without the slide the height is not touched at all.
  EXPECT_EQ(banner->transform.localPosition.y, 500);
  e.RunFor(1.1);
  EXPECT_FALSE(banner->activeSelf());
  EXPECT_TRUE(Logged("Target hidden after delay."));
  EXPECT_FALSE(Logged("Target hidden again after sliding."));
}

TEST_F(TemplateActivatorTest, AWatchedObjectWithoutParentIsReportedOnce) {
  Make(false);
  tough->SetActive(true);
  // The trigger stays on for all thirty frames and the spawned flag stays false, so that flag
  // cannot be what keeps the warning from repeating.
  Frames(30);
  int warnings = 0;
  for (const auto& l : logLines) warnings += l == "objectToWatch has no parent!";
  EXPECT_EQ(warnings, 1);
  EXPECT_FALSE(ta->alreadyInstantiated);
}

// Greenery that comes with the levels is shown once it appears in play, each
// piece in turn after the focus that runs; what a saved game opens at the
// start is not.
TEST_F(FocusTest, GreeneryThatAppearsInPlayIsShownInTurn) {
  MakeFocusCamera();
  GameManager* gm = MakeGameManager();
  hb::SceneObject* pieces[3];
  for (int i = 0; i < 3; ++i) {
    pieces[i] = e.CreateObject("Green" + std::to_string(i));
    pieces[i]->transform.localPosition = {float(i) * 5 + 5, 0, -4};
    // Only the first piece is on from the start, in the place of one that a saved game opened.
    pieces[i]->SetActive(i == 0);
    gm->NatureEnv.emplace_back(pieces[i]);
  }
  e.CreateObject("GreeneryFocus")->AddComponent<GreeneryFocus>();
  // 240 frames are four seconds, which takes playTime past the three seconds checked next.
  Frames(240);
  ASSERT_GE(gm->playTime, 3.0f);
  EXPECT_FALSE(ViewOn()) << "the piece the saved game opened is no news";

  hb::SceneObject* pad = e.CreateObject("OfferedPad");
  fc->SetCameraFocus(pad);
  Frames(30);
  pieces[1]->SetActive(true);
  pieces[2]->SetActive(true);
  Frames(2);
  ASSERT_TRUE(ViewOn());
  EXPECT_EQ(rig->follow->transform.position(), pad->transform.position()) << "the pad keeps its turn";
  // 32 frames, about 0.5 s, of the pad's three seconds are already spent.
  EXPECT_NEAR(OnFor(5), 2.5, 0.05);
  for (int i : {1, 2}) {
    Frames(2);
    ASSERT_TRUE(ViewOn()) << i;
    EXPECT_EQ(rig->follow->transform.position(), pieces[i]->transform.position());
    // The wider tolerance covers the frames that pass between the start of this view and the start
    // of the measurement.
    EXPECT_NEAR(OnFor(5), 3.0, 0.1);
  }
  Frames(120);
  EXPECT_FALSE(ViewOn()) << "each piece once";
  EXPECT_EQ(Markers(), 0);
}

}  // namespace
