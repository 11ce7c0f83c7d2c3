/*
 * Turns injected pointer and key events into held states and one-frame edges. A press or release
 * takes effect at once, except that a release in the same frame as its press is parked until
 * OnEndOfFrame, which also drops the edges. Replay text is parsed into a list sorted by time;
 * OnInput walks it with a cursor and passes due pointer and key events to the same Inject calls,
 * so scripted and live input share one set of rules.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"

namespace hb {

namespace {

// Keys without a name of their own are kept apart by their code above this.
constexpr int kOtherBase = 1000;

std::string Lower(std::string s) {
  // std::tolower is undefined for negative values, which a plain char may hold, hence the cast.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The whole word must be a finite number: "1.5" passes, while "1.5s", "inf" and an empty word
// fail.
bool ParseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(out);
}

}  // namespace

Key KeyFromName(const std::string& name) {
  static const std::pair<const char*, Key> names[] = {
      {"w", Key::W},         {"a", Key::A},       {"s", Key::S},         {"d", Key::D},         {"up", Key::Up},
      {"down", Key::Down},   {"left", Key::Left}, {"right", Key::Right}, {"space", Key::Space}, {"escape", Key::Escape},
      {"enter", Key::Enter}, {"f1", Key::F1},     {"f2", Key::F2},       {"f3", Key::F3}};
  std::string n = Lower(name);
  for (const auto& [text, key] : names)
    if (n == text) return key;
  return Key::Other;
}

// ---- state ---------------------------------------------------------------------

bool Input::KeyHeld(Key k) const {
  if (k != Key::Other) return keys_.count(int(k)) > 0;
  // Key::Other is the last enumerator (14) and coded ids start at 1000, so one comparison finds
  // every key without a name of its own.
  return std::any_of(keys_.begin(), keys_.end(), [](int v) { return v >= int(Key::Other); });
}

void Input::InjectPointerDown(Vec2 p) {
  pointer_ = p;
  // Cancelling the parked release is enough here: pointerHeld_ and the down edge are both still
  // set from the first press.
  if (pointerLetGoAtEndOfFrame_) {
    pointerLetGoAtEndOfFrame_ = false;  // down, up and down again: held after all
    return;
  }
  if (!pointerHeld_) {
    pointerHeld_ = true;
    pointerDown_ = true;
    pointerDownAt_ = p;
  }
}

void Input::InjectPointerMove(Vec2 p) { pointer_ = p; }

void Input::InjectPointerUp(Vec2 p) {
  pointer_ = p;
  if (pointerHeld_ && !pointerLetGoAtEndOfFrame_) {
    pointerUp_ = true;
    // A down edge still set means the press came in this frame, so the hold has to last until
    // OnEndOfFrame for a polling reader to see the tap.
    if (pointerDown_)
      pointerLetGoAtEndOfFrame_ = true;
    else
      pointerHeld_ = false;
  }
}

void Input::InjectKey(Key k, bool down, int code) {
  // Code 57 on Key::Other becomes id 1057, so two unnamed keys are held and released separately;
  // without a code the id is plain 14.
  int id = (k == Key::Other && code >= 0) ? kOtherBase + code : int(k);
  if (down) {
    if (letGo_.erase(id)) return;  // released and pressed again within the frame
    // The insert fails for a key already held, so a repeated down makes no second edge. pressed_
    // stores the Key value rather than the id, which lets KeyPressedThisFrame(Key::Other) answer
    // for any unnamed key.
    if (keys_.insert(id).second) {
      pressed_.insert(int(k));
      wentDown_.insert(id);
    }
  } else if (wentDown_.count(id)) {
    // Stays in keys_ for now; OnEndOfFrame removes it.
    letGo_.insert(id);
  } else {
    keys_.erase(id);
  }
}

void Input::ReleaseAll() {
  // Focus lost: let go at once, also of what went down this frame.
  keys_.clear();
  wentDown_.clear();
  letGo_.clear();
  gamepad_ = {};
  pointerLetGoAtEndOfFrame_ = false;
  // The up edge is raised only if the pointer was held, so losing focus with nothing pressed
  // reports no release.
  if (pointerHeld_) {
    pointerHeld_ = false;
    pointerUp_ = true;
  }
}

void Input::OnEndOfFrame() {
  // Parked releases must be applied before letGo_ is cleared, or the tapped keys would stay held.
  for (int id : letGo_) keys_.erase(id);
  letGo_.clear();
  wentDown_.clear();
  if (pointerLetGoAtEndOfFrame_) pointerHeld_ = false;
  pointerLetGoAtEndOfFrame_ = false;
  pointerDown_ = pointerUp_ = pointerDownClaimed_ = false;
  pressed_.clear();
}

// ---- replay --------------------------------------------------------------------

bool Input::ParseReplayLine(const std::string& rawLine, ReplayEvent& out, std::string& why) {
  // Clears whatever a reused event held. A blank or comment line returns with this empty kind,
  // which the loader takes as nothing to add.
  out = ReplayEvent{};
  // Without a '#', find gives npos and substr keeps the whole line.
  std::string line = rawLine.substr(0, rawLine.find('#'));
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  if (w.empty()) return true;

  double time;
  if (!ParseNumber(w[0], time) || time < 0) {
    why = "the time \"" + w[0] + "\" is not a number of seconds >= 0";
    return false;
  }
  out.time = time;
  std::string kind = Lower(w.size() > 1 ? w[1] : "");
  // Shared by the four kinds that carry two numbers. Only the stick is bound to -1..1; pointer
  // positions are pixels and have no limit here.
  auto numbers = [&](bool unitRange) {
    if (w.size() != 4) {
      why = "\"" + kind + "\" takes two numbers";
      return false;
    }
    double a, b;
    if (!ParseNumber(w[2], a) || !ParseNumber(w[3], b)) {
      why = "\"" + w[2] + " " + w[3] + "\" are not two numbers";
      return false;
    }
    if (unitRange && (std::fabs(a) > 1 || std::fabs(b) > 1)) {
      why = "stick axes must lie in -1..1";
      return false;
    }
    out.a = float(a);
    out.b = float(b);
    return true;
  };
  if (kind == "stick" || kind == "down" || kind == "move" || kind == "up") {
    if (!numbers(kind == "stick")) return false;
  } else if (kind == "key") {
    if (w.size() != 4) {
      why = "\"key\" takes a key name and down or up";
      return false;
    }
    out.key = KeyFromName(w[2]);
    if (out.key == Key::Other) {
      why = "unknown key \"" + w[2] + "\"";
      return false;
    }
    std::string state = Lower(w[3]);
    if (state != "down" && state != "up") {
      why = "a key is \"down\" or \"up\", not \"" + w[3] + "\"";
      return false;
    }
    out.keyDown = state == "down";
  } else {
    why = kind.empty() ? "no event after the time" : "unknown event \"" + w[1] + "\"";
    return false;
  }
  // Set last, so a line that fails a check leaves kind empty.
  out.kind = kind;
  return true;
}

int Input::LoadReplayText(const std::string& text, const std::string& source) {
  std::vector<ReplayEvent> events;
  std::istringstream in(text);
  std::string line;
  int number = 0, bad = 0;
  while (std::getline(in, line)) {
    ++number;
    // LoadReplay opens the file in binary mode, so lines ending in CRLF still carry their '\r'
    // here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ReplayEvent ev;
    std::string why;
    if (!ParseReplayLine(line, ev, why)) {
      Log::Error("Input replay " + source + ":" + std::to_string(number) + ": " + why + "; line skipped");
      ++bad;
      continue;
    }
    if (!ev.kind.empty()) events.push_back(ev);
  }
  // Lines may come in any order; equal times keep the file's order.
  std::stable_sort(events.begin(), events.end(),
                   [](const ReplayEvent& x, const ReplayEvent& y) { return x.time < y.time; });
  // Replaces any earlier replay and rewinds the cursor; the good lines are kept even when others
  // were bad.
  replay_ = std::move(events);
  replayNext_ = 0;
  return bad;
}

bool Input::LoadReplay(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    Log::Error("Input replay " + path + " cannot be read");
    return false;
  }
  std::stringstream buf;
  buf << f.rdbuf();
  LoadReplayText(buf.str(), path);
  Log::Info("Input replay " + path + ": " + std::to_string(replay_.size()) + " events");
  return true;
}

void Input::OnInput() {
  // A small tolerance so an event at 1.5 s fires on the frame that reaches 1.5 s
  // despite the clock being a sum of frame times.
  double now = Engine::Get().time().unscaledTime + 1e-6;
  // Fires everything due, not one event per frame: after a long frame, a down at 1.0 and an up at
  // 1.1 both arrive now, and the parked release still gives one held frame.
  while (replayNext_ < replay_.size() && replay_[replayNext_].time <= now) {
    const ReplayEvent& ev = replay_[replayNext_++];
    Vec2 p{ev.a, ev.b};
    // A stick event of 0 0 also switches the scripted stick off, handing the axes back to the
    // other sources.
    if (ev.kind == "stick")
      SetScriptedStick(p, ev.a != 0 || ev.b != 0);
    else if (ev.kind == "down")
      InjectPointerDown(p);
    else if (ev.kind == "move")
      InjectPointerMove(p);
    else if (ev.kind == "up")
      InjectPointerUp(p);
    else if (ev.kind == "key")
      InjectKey(ev.key, ev.keyDown);
  }
}

}  // namespace hb
