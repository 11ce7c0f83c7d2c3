/*
 * Checks the path from raw input to stick axes and the replay that feeds the same input from text.
 * Tests inject pointer, key and gamepad events into the shared Input, step the Engine, and read
 * what the Joystick made of them in that frame. Screen y grows downwards while the vertical axis
 * grows upwards, so an upward drag has a smaller y and a positive result. Presses and releases
 * made between two frames belong to the next one, which is why most checks follow a Frame call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/Joystick.h"

using namespace hb;

namespace {

// Collects error messages for as long as it lives. The hook holds this, so the object must stay
// where it was built; the destructor removes the hook before the list goes away.
struct ErrorCapture {
  std::vector<std::string> errors;
  int id;
  ErrorCapture() {
    id = Log::AddHook([this](LogLevel l, std::string_view t) {
      if (l == LogLevel::Error) errors.emplace_back(t);
    });
  }
  ~ErrorCapture() { Log::RemoveHook(id); }
};

struct JoystickFixture : ::testing::Test {
  Engine e;
  Input& in = Input::Get();
  Joystick* stick = nullptr;
  // Fixes the screen at a 720-pixel short side, which gives the 90-pixel radius the drag tests
  // count on, and runs one frame with the stick in place before input arrives.
  void SetUp() override {
    in.SetScreenSize({1280, 720});
    stick = e.CreateObject("joystick")->AddComponent<Joystick>();
    e.Frame(1.0 / 60);
  }
  void Frame() { e.Frame(1.0 / 60); }
};

}  // namespace

// ---- joystick ----------------------------------------------------------------

TEST(JoystickAxes, FromDrag) {
  const Vec2 o{640, 500};
  const float r = 100, dz = 0.1f;
  struct Case {
    const char* what;
    Vec2 at;
    Vec2 axes;
  };
  // The dead zone reaches 0.1 * 100 = 10 pixels: {9, -4} is about 9.85 long and gives zero. Beyond
  // it the offset is simply divided by the radius, so 60 pixels give 0.6 with nothing taken off
  // for the dead zone. {-300, -300} is longer than the radius, so it is cut to length 1 with its
  // direction kept and y flipped.
  const Case cases[] = {
      {"at the origin", o, {0, 0}},
      {"inside the dead zone", o + Vec2{9, -4}, {0, 0}},
      {"right 60%", o + Vec2{60, 0}, {0.6f, 0}},
      {"up on screen is +vertical", o + Vec2{0, -50}, {0, 0.5f}},
      {"down on screen is -vertical", o + Vec2{0, 100}, {0, -1}},
      {"far right clamps to 1", o + Vec2{500, 0}, {1, 0}},
      {"far diagonal stays on the unit circle", o + Vec2{-300, -300}, {-0.70710677f, 0.70710677f}},
  };
  for (const Case& c : cases) {
    Vec2 a = Joystick::AxesFromDrag(o, c.at, r, dz);
    EXPECT_NEAR(a.x, c.axes.x, 1e-6) << c.what;
    EXPECT_NEAR(a.y, c.axes.y, 1e-6) << c.what;
  }
  // Exactly zero, not merely small.
  Vec2 z = Joystick::AxesFromDrag(o, o + Vec2{5, 5}, r, dz);
  EXPECT_EQ(z.x, 0.0f);
  EXPECT_EQ(z.y, 0.0f);
  // A radius of zero gives zero axes instead of a division by zero.
  EXPECT_EQ(Joystick::AxesFromDrag(o, o + Vec2{50, 0}, 0, dz), Vec2{});
}

TEST_F(JoystickFixture, DragInTheLowerScreenThenReleaseGivesExactlyZero) {
  const float r = stick->radiusOnScreen();
  EXPECT_FLOAT_EQ(r, 90.0f);  // 720-pixel short side: the reference size
  in.InjectPointerDown({600, 600});
  Frame();
  EXPECT_TRUE(stick->dragging());
  EXPECT_EQ(stick->origin(), (Vec2{600, 600}));
  // 45 pixels right and 45 up. The offset is about 0.71 of the radius long, so it is not clamped.
  in.InjectPointerMove({600 + 0.5f * r, 600 - 0.5f * r});
  Frame();
  EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-5);
  EXPECT_NEAR(stick->Vertical(), 0.5f, 1e-5);
  in.InjectPointerMove({600 + 10 * r, 600});
  Frame();
  EXPECT_FLOAT_EQ(stick->Horizontal(), 1.0f);
  EXPECT_EQ(stick->Vertical(), 0.0f);
  // The pointer is 900 pixels away, but the knob is drawn at 600 + 90 = 690.
  EXPECT_NEAR(stick->knob().x, 600 + r, 1e-3);  // the knob stays on the rim
  in.InjectPointerUp({600 + 10 * r, 600});
  Frame();
  EXPECT_FALSE(stick->dragging());
  EXPECT_EQ(stick->Horizontal(), 0.0f);
  EXPECT_EQ(stick->Vertical(), 0.0f);
}

TEST_F(JoystickFixture, PointerDownInTheUpperScreenDoesNotGrabTheStick) {
  in.InjectPointerDown({600, 100});  // the HUD's part of the screen
  Frame();
  in.InjectPointerMove({900, 100});
  Frame();
  EXPECT_FALSE(stick->dragging());
  EXPECT_EQ(stick->axes(), Vec2{});
}

TEST_F(JoystickFixture, PointerDownClaimedByTheUiDoesNotGrabTheStick) {
  in.InjectPointerDown({600, 650});  // a button low on the screen
  // Comes after the press and before the frame in which the stick would take it. The same height
  // without a claim would start a drag.
  in.ClaimPointerDown();
  Frame();
  in.InjectPointerMove({700, 650});
  Frame();
  EXPECT_FALSE(stick->dragging());
  EXPECT_EQ(stick->axes(), Vec2{});
}

TEST_F(JoystickFixture, RadiusScalesWithTheScreen) {
  in.SetScreenSize({1080, 1920});  // phone portrait: short side 1080
  // 90 pixels at a short side of 720 scale to 90 * 1080 / 720 = 135.
  EXPECT_FLOAT_EQ(stick->radiusOnScreen(), 135.0f);
}

TEST_F(JoystickFixture, KeyboardGivesRawAxesAndReleasesToZero) {
  in.InjectKey(Key::W, true);
  in.InjectKey(Key::D, true);
  Frame();
  EXPECT_EQ(stick->axes(), (Vec2{1, 1}));  // the game normalises the diagonal
  in.InjectKey(Key::D, false);
  in.InjectKey(Key::Left, true);
  Frame();
  // W is still held from before; only the horizontal pair has changed.
  EXPECT_EQ(stick->axes(), (Vec2{-1, 1}));
  in.InjectKey(Key::A, true);
  in.InjectKey(Key::Right, true);  // opposite keys cancel
  in.InjectKey(Key::W, false);
  in.InjectKey(Key::Down, true);
  Frame();
  // Left and A are both down against a single Right, yet the result is 0: two keys for one
  // direction count once.
  EXPECT_EQ(stick->axes(), (Vec2{0, -1}));
  in.ReleaseAll();
  Frame();
  EXPECT_EQ(stick->axes(), Vec2{});
}

TEST_F(JoystickFixture, GamepadDeadZoneAndClamp) {
  // About 0.07 long, inside the dead zone. The next value, {0.3, -0.4}, is 0.5 long and passes
  // through unchanged.
  in.InjectGamepadStick({0.05f, -0.05f});
  Frame();
  EXPECT_EQ(stick->axes(), Vec2{});
  in.InjectGamepadStick({0.3f, -0.4f});
  Frame();
  EXPECT_NEAR(stick->Horizontal(), 0.3f, 1e-6);
  EXPECT_NEAR(stick->Vertical(), -0.4f, 1e-6);
  in.InjectGamepadStick({1, 1});  // square gates reach the corners
  Frame();
  // {1, 1} is about 1.41 long and is brought back to length 1, unlike the keyboard's diagonal.
  EXPECT_NEAR(stick->axes().Length(), 1.0f, 1e-6);
}

TEST_F(JoystickFixture, SourcesInOrderScriptedDragKeysGamepad) {
  in.InjectGamepadStick({0, 1});
  in.InjectKey(Key::D, true);
  Frame();
  // Sources are not mixed: the gamepad's vertical 1 is dropped, not added to the key's horizontal
  // 1.
  EXPECT_EQ(stick->axes(), (Vec2{1, 0}));  // keys over the gamepad
  in.InjectPointerDown({600, 600});
  in.InjectPointerMove({600, 600 + 45});
  Frame();
  // 45 of 90 pixels downwards. Horizontal is 0 although D is still held.
  EXPECT_NEAR(stick->Vertical(), -0.5f, 1e-6);  // the drag over the keys
  EXPECT_EQ(stick->Horizontal(), 0.0f);
  in.SetScriptedStick({0.6f, 0}, true);
  Frame();
  EXPECT_EQ(stick->axes(), (Vec2{0.6f, 0}));  // the script over everything
  // The flag, not the value, hands control back. Every lower source is let go as well, or the next
  // one in line would show through.
  in.SetScriptedStick({}, false);
  in.InjectPointerUp({600, 645});
  in.InjectKey(Key::D, false);
  in.InjectGamepadStick({});
  Frame();
  EXPECT_EQ(stick->axes(), Vec2{});
}

TEST_F(JoystickFixture, DisabledStickReadsZero) {
  in.InjectKey(Key::W, true);
  Frame();
  EXPECT_EQ(stick->Vertical(), 1.0f);
  stick->SetEnabled(false);
  // Zero at once, with no frame in between and W still held.
  EXPECT_EQ(stick->axes(), Vec2{});
}

// ---- input state ----------------------------------------------------------------

TEST(InputState, EdgesLastOneFrameAndOtherKeysAreTrackedApart) {
  Engine e;
  Input& in = Input::Get();
  in.InjectPointerDown({10, 10});
  in.InjectKey(Key::Space, true);
  // The edges can be read as soon as the event is injected and are cleared by the frame; the held
  // states stay.
  EXPECT_TRUE(in.pointerDownThisFrame());
  EXPECT_TRUE(in.KeyPressedThisFrame(Key::Space));
  e.Frame(1.0 / 60);
  EXPECT_FALSE(in.pointerDownThisFrame());
  EXPECT_FALSE(in.KeyPressedThisFrame(Key::Space));
  EXPECT_TRUE(in.primaryPointerHeld());
  EXPECT_TRUE(in.KeyHeld(Key::Space));

  in.InjectKey(Key::Space, false);
  // Keys without a name of their own share Key::Other and are told apart by the code in the third
  // argument.
  in.InjectKey(Key::Other, true, 40);
  in.InjectKey(Key::Other, true, 41);
  e.Frame(1.0 / 60);
  in.InjectKey(Key::Other, false, 40);
  EXPECT_TRUE(in.anyKeyHeld());
  EXPECT_TRUE(in.KeyHeld(Key::Other));
  in.InjectKey(Key::Other, false, 41);
  // The pointer is still down from the start of the test; it does not count as a key.
  EXPECT_FALSE(in.anyKeyHeld());
}

// A slow frame can swallow a whole press: down and up both arrive before the
// frame that should have seen the key. It still counts for that frame.
TEST_F(JoystickFixture, APressReleasedBeforeItsFrameStillCountsForThatFrame) {
  in.InjectKey(Key::W, true);
  in.InjectKey(Key::W, false);
  EXPECT_TRUE(in.KeyHeld(Key::W));
  Frame();
  EXPECT_EQ(stick->axes(), (Vec2{0, 1}));
  EXPECT_FALSE(in.KeyHeld(Key::W));  // and lets go once the frame is over
  Frame();
  EXPECT_EQ(stick->axes(), Vec2{});

  // Released, pressed again: held on.
  in.InjectKey(Key::D, true);
  in.InjectKey(Key::D, false);
  in.InjectKey(Key::D, true);
  Frame();
  // The second frame matters: the release in between must not be carried out late and drop the new
  // press.
  Frame();
  EXPECT_EQ(stick->axes(), (Vec2{1, 0}));
  in.InjectKey(Key::D, false);  // a key held from an earlier frame lets go at once
  EXPECT_FALSE(in.KeyHeld(Key::D));

  // A whole drag in one frame: the stick follows it for that frame.
  in.InjectPointerDown({600, 600});
  in.InjectPointerMove({600, 600 - 45});
  in.InjectPointerUp({600, 600 - 45});
  EXPECT_TRUE(in.primaryPointerHeld());
  // Held and released are both true here, so the stick can start the drag and see its end in the
  // same frame.
  EXPECT_TRUE(in.pointerUpThisFrame());
  Frame();
  EXPECT_NEAR(stick->Vertical(), 0.5f, 1e-6);
  EXPECT_FALSE(in.primaryPointerHeld());
  Frame();
  EXPECT_FALSE(stick->dragging());
  EXPECT_EQ(stick->axes(), Vec2{});

  // Losing focus lets go at once, also of a key that went down this frame.
  in.InjectKey(Key::S, true);
  in.InjectPointerDown({600, 600});
  in.ReleaseAll();
  EXPECT_FALSE(in.KeyHeld(Key::S));
  EXPECT_FALSE(in.primaryPointerHeld());
}

// ---- replay ----------------------------------------------------------------------

TEST(InputReplay, ParsesEveryKindAndSkipsBadLinesWithTheirNumber) {
  Engine e;
  Input& in = Input::Get();
  ErrorCapture log;
  const std::string text =
      "# a walk to the right\n"
      "\n"
      "1.50 stick 0.6 0   # half right\n"
      "2.0 down 640 600\n"
      "2.1 move 700 600\n"
      "3.0 up 700 600\r\n"
      "4.0 key W down\n"
      "4.5 KEY left UP\n"
      "0.5 stick 0 0\n"     // out of order: sorted by time
      "abc stick 0 0\n"     // 10: bad time
      "-1 down 1 1\n"       // 11: negative time
      "5 jump 1 2\n"        // 12: unknown event
      "5 stick 2 0\n"       // 13: out of range
      "5 down 1\n"          // 14: missing number
      "5 key Q down\n"      // 15: unknown key
      "5 key W sideways\n"  // 16: bad key state
      "5 move nan 3\n"      // 17: not a number
      "6\n";                // 18: no event
  EXPECT_EQ(in.LoadReplayText(text, "walk.txt"), 9);
  ASSERT_EQ(log.errors.size(), 9u);
  const int badLines[] = {10, 11, 12, 13, 14, 15, 16, 17, 18};
  for (size_t i = 0; i < log.errors.size(); ++i)
    EXPECT_EQ(log.errors[i].rfind("Input replay walk.txt:" + std::to_string(badLines[i]) + ": ", 0), 0u)
        << log.errors[i];

  const auto& ev = in.replayEvents();
  // Sorted by time: the event at 0.5 s, written last among the good ones, comes first and moves
  // the others back by one.
  ASSERT_EQ(ev.size(), 7u);
  EXPECT_EQ(ev[0].kind, "stick");
  EXPECT_EQ(ev[0].time, 0.5);
  EXPECT_EQ(ev[1].kind, "stick");
  EXPECT_FLOAT_EQ(ev[1].a, 0.6f);
  EXPECT_EQ(ev[2].kind, "down");
  EXPECT_FLOAT_EQ(ev[2].b, 600);
  // Its line ends in \r\n; the carriage return must not spoil the last number.
  EXPECT_EQ(ev[4].kind, "up");
  EXPECT_EQ(ev[5].key, Key::W);
  EXPECT_TRUE(ev[5].keyDown);
  // Written as "KEY left UP": event, key name and state are matched without regard to case.
  EXPECT_EQ(ev[6].key, Key::Left);
  EXPECT_FALSE(ev[6].keyDown);
}

TEST(InputReplay, EventsFireAtTheirTimeAndDriveTheJoystick) {
  Engine e;
  Input& in = Input::Get();
  auto* stick = e.CreateObject("joystick")->AddComponent<Joystick>();
  in.LoadReplayText(
      "1.0 stick 0.6 0\n"
      "2.0 stick 0 0\n"
      "3.0 down 640 600\n"
      "3.0 move 640 510\n"
      "4.0 up 640 510\n"
      "5.0 key S down\n");
  e.RunFor(0.95);
  EXPECT_EQ(stick->axes(), Vec2{});
  // Now at 1.04 s, just past the first event; each later check also lies about 0.04 s after an
  // event is due.
  e.RunFor(0.09);
  EXPECT_EQ(stick->axes(), (Vec2{0.6f, 0}));
  e.RunFor(1.0);
  EXPECT_EQ(stick->axes(), Vec2{});
  // A scripted stick of 0 0 ends the script's hold on the stick, which lets the drag at 3 s take
  // effect.
  EXPECT_FALSE(in.scriptedStickActive());
  e.RunFor(1.0);  // t ≈ 3.04
  // Down and move share the time 3.0, so they must fire in the order they were written.
  EXPECT_TRUE(in.primaryPointerHeld());
  EXPECT_NEAR(stick->Vertical(), 1.0f, 1e-6);  // 90 px up: full deflection
  e.RunFor(1.0);
  EXPECT_FALSE(in.primaryPointerHeld());
  EXPECT_EQ(stick->axes(), Vec2{});
  // The key event at 5 s is still waiting.
  EXPECT_FALSE(in.replayFinished());
  e.RunFor(1.0);
  EXPECT_EQ(stick->axes(), (Vec2{0, -1}));
  // Finished means that the last event has fired; S stays held after it.
  EXPECT_TRUE(in.replayFinished());
}

TEST(InputReplay, MissingFileIsAnError) {
  Engine e;
  ErrorCapture log;
  EXPECT_FALSE(Input::Get().LoadReplay("/nonexistent/replay.txt"));
  ASSERT_EQ(log.errors.size(), 1u);
  // The message has to name the path that could not be read.
  EXPECT_NE(log.errors[0].find("/nonexistent/replay.txt"), std::string::npos);
}
