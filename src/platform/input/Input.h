#pragma once
// Input state for the frame: pointer (mouse and touch), keys, gamepad stick,
// and the scripted sources (an --input replay file, the autoplay bot). The
// window's event pump and the replay both feed it through the Inject calls.
// Edges ("down this frame", "pressed this frame") last until the end of the
// frame in which they were injected; feed events before Engine::Frame.
// A key or the pointer that goes down and up again before a frame has seen it
// (a quick tap, or a long stall of the frame loop) still counts as held for
// that one frame, and lets go at its end: a press is never lost.
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace hb {

enum class Key { W, A, S, D, Up, Down, Left, Right, Space, Escape, Enter, F1, F2, F3, Other };

class Input : public EngineSystem {
 public:
  static Input& Get() { return Engine::Get().System<Input>(); }

  // ---- state read by the game ----
  bool primaryPointerHeld() const { return pointerHeld_; }
  bool pointerDownThisFrame() const { return pointerDown_; }
  bool pointerUpThisFrame() const { return pointerUp_; }
  Vec2 pointerPosition() const { return pointer_; }  // window pixels, y down
  // Where the pointer last went down (a down and a move can land in one frame).
  Vec2 pointerDownPosition() const { return pointerDownAt_; }
  bool anyKeyHeld() const { return !keys_.empty(); }
  bool KeyHeld(Key k) const;  // Key::Other: any key without a name of its own
  bool KeyPressedThisFrame(Key k) const { return pressed_.count(int(k)) > 0; }
  // The left stick, x right and y up (pushed forward = +1), each -1..1.
  Vec2 gamepadStick() const { return gamepad_; }
  // Axes a script or the bot sets directly (already in -1..1; 0,0 when idle).
  Vec2 scriptedStick() const { return scripted_; }
  bool scriptedStickActive() const { return scriptedActive_; }
  Vec2 screenSize() const { return screen_; }

  // The UI claims a pointer down that hit one of its controls, so the
  // joystick does not also grab it. Lasts until the end of the frame.
  void ClaimPointerDown() { pointerDownClaimed_ = true; }
  bool pointerDownClaimed() const { return pointerDownClaimed_; }

  // ---- feeding ----
  void InjectPointerDown(Vec2 p);
  void InjectPointerMove(Vec2 p);
  void InjectPointerUp(Vec2 p);
  // `code` tells apart keys that all map to Key::Other (a scancode), so
  // "any key held" stays right while two of them are held.
  void InjectKey(Key k, bool down, int code = -1);
  // Lets go of every key and the pointer (focus lost: no key stays stuck).
  void ReleaseAll();
  void InjectGamepadStick(Vec2 v) { gamepad_ = v; }
  void SetScriptedStick(Vec2 v, bool active) {
    scripted_ = v;
    scriptedActive_ = active;
  }
  void SetScreenSize(Vec2 s) { screen_ = s; }

  // Loads a replay file (format in docs/input-replay.md); events fire once the
  // game's unscaled time reaches theirs. A bad line is logged with its number
  // and skipped; false only when the file cannot be read.
  bool LoadReplay(const std::string& path);
  // The same from a text; `source` names it in error lines. Returns the number
  // of bad lines.
  int LoadReplayText(const std::string& text, const std::string& source = "input");
  bool replayFinished() const { return replayNext_ >= replay_.size(); }
  void OnInput() override;       // fires due replay events
  void OnEndOfFrame() override;  // clears the per-frame edges

  struct ReplayEvent {
    double time;
    std::string kind;  // stick, down, move, up, key
    float a = 0, b = 0;
    Key key = Key::Other;
    bool keyDown = false;
  };
  const std::vector<ReplayEvent>& replayEvents() const { return replay_; }
  // Parses one line; false with a reason for a bad one (empty/comment lines
  // give true and kind "").
  static bool ParseReplayLine(const std::string& line, ReplayEvent& out, std::string& why);

 private:
  bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false, pointerDownClaimed_ = false;
  bool pointerLetGoAtEndOfFrame_ = false;
  Vec2 pointer_, pointerDownAt_;
  // keys_: held now (ids); wentDown_: ids that went down this frame;
  // letGo_: ids released this frame after going down in it (held until its end).
  std::unordered_set<int> keys_, pressed_, wentDown_, letGo_;
  Vec2 gamepad_, scripted_;
  bool scriptedActive_ = false;
  Vec2 screen_{1280, 720};
  std::vector<ReplayEvent> replay_;
  size_t replayNext_ = 0;
};

// Key names as the replay writes them (case-insensitive): W A S D Up Down Left
// Right Space Escape Enter F1 F2 F3; anything else is Key::Other.
Key KeyFromName(const std::string& name);

}  // namespace hb
