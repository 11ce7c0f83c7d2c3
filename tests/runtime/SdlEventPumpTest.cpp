// The window's events as the game sees them: SDL events pushed into the queue
// become the components' "app paused" notices (once on the way out, once on
// the way back) and the quit request.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/sdl/SdlEventPump.h"

namespace {

class PauseRecorder : public hb::Component {
 public:
  std::vector<bool> notices;
  void OnAppPause(bool paused) override { notices.push_back(paused); }
};

void PushWindowEvent(Uint8 what) {
  SDL_Event ev{};
  ev.type = SDL_WINDOWEVENT;
  ev.window.event = what;
  SDL_PushEvent(&ev);
}

void PushEvent(Uint32 type) {
  SDL_Event ev{};
  ev.type = type;
  SDL_PushEvent(&ev);
}

class SdlEventPumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) GTEST_SKIP() << "SDL events unavailable: " << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    recorder = engine.CreateObject("Recorder")->AddComponent<PauseRecorder>();
    engine.Frame(1.0 / 60);
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }
  void Pump() { pump.Pump(engine, engine.System<hb::Input>(), {1, 1}, {640, 360}); }

  hb::Engine engine;
  hb::SdlEventPump pump;
  PauseRecorder* recorder = nullptr;
};

TEST_F(SdlEventPumpTest, LeavingAndComingBackSendsOnePauseNoticeEachWay) {
  struct Step {
    std::vector<Uint8> windowEvents;
    std::vector<Uint32> appEvents;
    std::vector<bool> noticesSoFar;
  };
  // Overlapping reasons to be away (minimised and unfocused) give one notice,
  // and the game resumes only when every reason is over.
  const std::vector<Step> steps = {
      {{SDL_WINDOWEVENT_FOCUS_LOST}, {}, {true}},
      {{SDL_WINDOWEVENT_FOCUS_GAINED}, {}, {true, false}},
      {{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_LOST}, {}, {true, false, true}},
      {{SDL_WINDOWEVENT_RESTORED}, {}, {true, false, true}},
      {{SDL_WINDOWEVENT_FOCUS_GAINED}, {}, {true, false, true, false}},
      {{SDL_WINDOWEVENT_HIDDEN}, {}, {true, false, true, false, true}},
      {{SDL_WINDOWEVENT_SHOWN}, {}, {true, false, true, false, true, false}},
      {{}, {SDL_APP_WILLENTERBACKGROUND}, {true, false, true, false, true, false, true}},
      {{}, {SDL_APP_DIDENTERFOREGROUND}, {true, false, true, false, true, false, true, false}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    for (Uint8 w : steps[i].windowEvents) PushWindowEvent(w);
    for (Uint32 a : steps[i].appEvents) PushEvent(a);
    Pump();
    EXPECT_EQ(recorder->notices, steps[i].noticesSoFar) << "after step " << i;
    EXPECT_EQ(pump.paused(), steps[i].noticesSoFar.back()) << "after step " << i;
  }
  EXPECT_FALSE(pump.quitRequested());
}

TEST_F(SdlEventPumpTest, KeysHeldWhenTheFocusGoesAreLetGo) {
  hb::Input& input = engine.System<hb::Input>();
  input.InjectKey(hb::Key::W, true);
  ASSERT_TRUE(input.KeyHeld(hb::Key::W));
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Pump();
  // Otherwise the player would walk on forever: the key-up went to another window.
  EXPECT_FALSE(input.KeyHeld(hb::Key::W));
}

TEST_F(SdlEventPumpTest, ClosingTheWindowOrEndingTheAppAsksToQuit) {
  for (auto push : {+[] { PushWindowEvent(SDL_WINDOWEVENT_CLOSE); }, +[] { PushEvent(SDL_QUIT); },
                    +[] { PushEvent(SDL_APP_TERMINATING); }}) {
    hb::SdlEventPump fresh;
    push();
    fresh.Pump(engine, engine.System<hb::Input>(), {1, 1}, {640, 360});
    EXPECT_TRUE(fresh.quitRequested());
  }
  EXPECT_TRUE(recorder->notices.empty()) << "quitting is not a pause";
}

}  // namespace

// A virtual game controller goes through the same SDL path as a plugged-in
// pad: added as a device, its left stick read each pump, y flipped to up.
TEST_F(SdlEventPumpTest, AGamepadsLeftStickDrivesTheStick) {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << "no game controller support: " << SDL_GetError();
  int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_MAX, 0);
  if (device < 0) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    GTEST_SKIP() << "no virtual joystick: " << SDL_GetError();
  }
  SDL_Joystick* stick = SDL_JoystickOpen(device);
  ASSERT_NE(stick, nullptr) << SDL_GetError();
  Pump();  // the pump opens the controller on its "added" event
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  SDL_JoystickUpdate();
  Pump();
  hb::Vec2 v = engine.System<hb::Input>().gamepadStick();
  EXPECT_NEAR(v.x, 1.0f, 1e-3f);
  EXPECT_NEAR(v.y, 1.0f, 1e-3f) << "pushing the stick away is up";
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 0);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 0);
  SDL_JoystickUpdate();
  Pump();
  EXPECT_EQ(engine.System<hb::Input>().gamepadStick(), (hb::Vec2{0, 0}));
  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(device);
  Pump();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
