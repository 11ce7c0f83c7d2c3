/*
 * Turns the argument list into an Options value, or into an error message at the first bad
 * argument. ParseOptions reads from left to right through one chain of name tests, and options
 * with a value fetch it through a shared helper that moves the loop on. A repeated option
 * overwrites the earlier value, except for the ignore words, which add up. Defaults that depend on
 * other options are settled after the loop, so the order of the arguments does not matter to them.
 */
#include "app/Options.h"

#include <charconv>
#include <cstdlib>

#include "platform/app/HouseAds.h"

namespace {

// Succeeds only if strtod used up the whole text: "1.5" passes, while "1.5s" stops at the s and
// fails. The empty string needs its own test, because there the end pointer also sits on the
// terminator.
bool ParseDouble(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0';
}

// Stricter than strtod: from_chars takes no leading space or plus sign, and a number too big for
// long long comes back as an error instead of being clamped.
bool ParseInt(const std::string& s, long long& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

std::string UsageText() {
  // The defaults quoted here are written out by hand; the values themselves sit in Options and
  // ParseOptions, so change both together.
  return R"(Usage: haybrook [options]

  --headless            run without a window or sound card
  --seconds N           headless: game seconds to run (default 30); windowed: quit N s after
                        the first frame is presented
  --frame-time S        headless: fixed frame time in seconds (default 1/60)
  --realtime            headless: keep wall-clock pace instead of running flat out
  --seed S              seed of the random source (default 1)
  --data-dir DIR        where settings and saves live (default $XDG_DATA_HOME/haybrook;
                        headless, --autoplay and --screenshot runs use a fresh
                        temporary folder unless this is given)
  --state-out FILE      write a JSON summary of the game state at the end
  --timeline FILE       write a CSV row of progress every 10 game seconds (money, level,
                        pads, sales, ...; fps too when windowed)
  --autoplay            let the game play itself through the joystick
  --autoplay-ignore W   the bot leaves alone what its goals name with W (for example
                        "checkout": nobody staffs it); may be given more than once
  --input FILE          replay scripted input events (see README)
  --screenshot FILE     render, save the last frame as PNG and exit
  --frames N            frames to render before the screenshot (default 120)
  --size WxH            window size (default 1280x720)
  --scene NAME          start scene: splash, MainMenu, Haybrook or demo (default splash;
                        Haybrook when headless, with --autoplay or --screenshot)
  --offline             report the network as unreachable
  --ads MODE            house ads: fill, no-fill (every load fails), fail-show (every
                        show fails to open) or offline (the ad SDK never starts);
                        default: the "ads" setting, else fill
  --quiet               keep information log lines off standard error
  --debug               add the test pad that grants money and opens every area
  --version             print the version
  --help                this text
)";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  o.args = args;
  // Tells an explicit "--seconds 0" from no option at all, which o.seconds alone cannot do.
  bool secondsGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) {
        error = "option " + a + " needs a value";
        return false;
      }
      // Stepping i here keeps the loop from reading the value as an option; a still refers to the
      // option's name, so later messages can quote it.
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") o.headless = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--autoplay") o.autoplay = true;
    else if (a == "--offline") o.offline = true;
    else if (a == "--quiet") o.quiet = true;
    else if (a == "--debug") o.debug = true;
    else if (a == "--realtime") o.realtime = true;
    else if (a == "--seconds" || a == "--frame-time") {
      if (!value(v)) return std::nullopt;
      double d;
      // Zero seconds is allowed, but a frame time must be above 0 and at most 1, since headless
      // runs advance by it.
      if (!ParseDouble(v, d) || d < 0 || (a == "--frame-time" && (d <= 0 || d > 1))) {
        error = "bad value for " + a + ": " + v;
        return std::nullopt;
      }
      if (a == "--seconds") { o.seconds = d; secondsGiven = true; }
      else o.frameTime = d;
    } else if (a == "--seed" || a == "--frames") {
      if (!value(v)) return std::nullopt;
      long long n;
      if (!ParseInt(v, n) || n < 0) {
        error = "bad value for " + a + ": " + v;
        return std::nullopt;
      }
      if (a == "--seed") { o.seed = uint64_t(n); o.seedGiven = true; }
      else o.frames = int(n);
    } else if (a == "--data-dir") { if (!value(o.dataDir)) return std::nullopt; }
    else if (a == "--state-out") { if (!value(o.stateOut)) return std::nullopt; }
    else if (a == "--timeline") { if (!value(o.timeline)) return std::nullopt; }
    else if (a == "--screenshot") { if (!value(o.screenshot)) return std::nullopt; }
    else if (a == "--input") { if (!value(o.inputFile)) return std::nullopt; }
    else if (a == "--scene") { if (!value(o.scene)) return std::nullopt; }
    else if (a == "--autoplay-ignore") {
      if (!value(v)) return std::nullopt;
      o.autoplayIgnore.push_back(v);
    }
    else if (a == "--ads") {
      if (!value(o.ads)) return std::nullopt;
      // Only checks the name; the text itself is kept, and SetUpServices parses it again when it
      // sets the mode.
      if (!hb::ads::ParseHouseAdsMode(o.ads)) {
        error = "bad value for --ads (want fill, no-fill, fail-show or offline): " + o.ads;
        return std::nullopt;
      }
    }
    else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      auto x = v.find('x');
      long long w, h;
      // The tests run in this order so that w and h are compared only after both have parsed.
      // "1280x720" splits at index 4; in "1x2x3" the right half is "2x3", which ParseInt refuses.
      if (x == std::string::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) || w < 64 ||
          h < 64 || w > 8192 || h > 8192) {
        error = "bad value for --size (want WxH): " + v;
        return std::nullopt;
      }
      o.width = int(w);
      o.height = int(h);
    } else {
      error = "unknown option: " + a;
      return std::nullopt;
    }
  }
  // Waits until all arguments are read, so "--seconds 5 --headless" keeps its 5.
  if (o.headless && !secondsGiven) o.seconds = 30;
  // Zero stands for not given, so "--frames 0" with a screenshot also gives 120.
  if (!o.screenshot.empty() && o.frames == 0) o.frames = 120;
  return o;
}
