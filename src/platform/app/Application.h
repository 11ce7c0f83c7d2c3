#pragma once
// Application services: names, version, frame rate, opening links, quitting,
// network reachability.
#include <string>

namespace hb {

enum class NetworkReachability { NotReachable, ReachableViaLocalArea };

class Application {
 public:
  static std::string productName() { return "Haybrook"; }
  static std::string version();
  static std::string identifier() { return "com.haybrook.game"; }
  static int targetFrameRate;
  // Opens an http or https link with the desktop's opener (never through a shell).
  // Anything else is refused with a warning. Returns whether it was handed over.
  static bool OpenURL(const std::string& url);
  static bool IsOpenableUrl(const std::string& url);
  static void Quit();
  // From the setting "offline"/--offline when given, else whether a
  // non-loopback interface is up.
  static NetworkReachability internetReachability();
  static void SetOfflineOverride(int mode);  // -1 none, 0 online, 1 offline
};

}  // namespace hb
