#pragma once
// Input state for the frame: pointer (mouse and touch), keys, gamepad stick,
// and the scripted sources (an --input replay file, the autoplay bot). The
// window's event pump and the replay both feed it through the Inject calls.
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
  bool anyKeyHeld() const { return !keys_.empty(); }
  bool KeyHeld(Key k) const { return keys_.count(int(k)) > 0; }
  bool KeyPressedThisFrame(Key k) const { return pressed_.count(int(k)) > 0; }
  Vec2 gamepadStick() const { return gamepad_; }
  // Axes a script or the bot sets directly (already in -1..1; 0,0 when idle).
  Vec2 scriptedStick() const { return scripted_; }
  bool scriptedStickActive() const { return scriptedActive_; }
  Vec2 screenSize() const { return screen_; }

  // ---- feeding ----
  void InjectPointerDown(Vec2 p);
  void InjectPointerMove(Vec2 p);
  void InjectPointerUp(Vec2 p);
  void InjectKey(Key k, bool down);
  void InjectGamepadStick(Vec2 v) { gamepad_ = v; }
  void SetScriptedStick(Vec2 v, bool active) { scripted_ = v; scriptedActive_ = active; }
  void SetScreenSize(Vec2 s) { screen_ = s; }

  // Loads a replay file (see README "Scripted input"); events fire at their game time.
  bool LoadReplay(const std::string& path);
  void OnInput() override;      // fires due replay events
  void OnEndOfFrame() override; // clears the per-frame edges

  struct ReplayEvent {
    double time;
    std::string kind;  // stick, down, move, up, key
    float a = 0, b = 0;
    Key key = Key::Other;
    bool keyDown = false;
  };

 private:
  bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
  Vec2 pointer_;
  std::unordered_set<int> keys_, pressed_;
  Vec2 gamepad_, scripted_;
  bool scriptedActive_ = false;
  Vec2 screen_{1280, 720};
  std::vector<ReplayEvent> replay_;
  size_t replayNext_ = 0;
};

Key KeyFromName(const std::string& name);

}  // namespace hb
