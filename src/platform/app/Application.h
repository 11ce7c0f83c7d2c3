#pragma once
// Application services: names, version, frame rate, opening links, quitting,
// network reachability.
#include <functional>
#include <string>
#include <vector>

struct ifaddrs;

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
  // Only absolute http(s) links made of URL characters, with a host, and
  // no spaces, controls or user-info part.
  static bool IsOpenableUrl(const std::string& url);
  static void Quit();
  // From the setting "offline"/--offline when given, else whether a
  // non-loopback interface is up.
  static NetworkReachability internetReachability();
  static void SetOfflineOverride(int mode);  // -1 none, 0 online, 1 offline

  // Starts a program with these arguments (argv[0] is looked up on PATH) and
  // returns whether it started. The default uses posix_spawnp, no shell; tests
  // install one that records the call.
  using Spawner = std::function<bool(const std::vector<std::string>& argv)>;
  static void SetSpawner(Spawner spawner);  // empty: the default
  static bool SpawnDetached(const std::vector<std::string>& argv);
};

// Whether the list holds an interface that is up, running, not loopback and
// has an IPv4 or a non-link-local IPv6 address.
bool HasNonLoopbackInterface(const ifaddrs* list);

}  // namespace hb
