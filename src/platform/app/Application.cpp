/*
 * Checks links and hands them to the desktop's opener, passes on a request to quit, and answers
 * whether the network is reachable. OpenURL goes through IsOpenableUrl and then SpawnDetached,
 * which uses the installed spawner or DefaultSpawn. Reachability comes from the override, then the
 * stored setting, and last from InterfaceProbe, whose worker thread shares its answer with callers
 * under a mutex.
 */
#include "platform/app/Application.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "BuildInfo.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

// POSIX leaves this declaration to the program; the opener inherits the game's environment through
// it.
extern char** environ;

namespace hb {

int Application::targetFrameRate = 60;

namespace {

// Holds -1 for no override, 0 for online or 1 for offline; SetOfflineOverride maps every input
// onto these three.
int offlineOverride = -1;
Application::Spawner spawner;

constexpr size_t kMaxUrlLength = 2048;

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The characters a URL may hold as written (RFC 3986); anything else must be
// percent-encoded by whoever made the link.
bool IsUrlChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the string's terminating zero, so a zero byte has to be ruled out
  // separately.
  return std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr && c != '\0';
}

bool IsHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == ':' || c == '[' || c == ']';
}

// Log-safe form of an untrusted text: controls escaped, length capped.
std::string Printable(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size() && out.size() < 200; ++i) {
    // Unsigned, because a byte above 0x7f would be negative in a signed char and be escaped as a
    // control.
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  if (s.size() > 200) out += "...";
  return out;
}

bool DefaultSpawn(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  std::vector<char*> argv;
  // The pointers refer to the strings in args, which outlive the posix_spawnp call; the list must
  // end with a null pointer.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The opener gets no terminal input from the game.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // posix_spawnp returns the error number itself, so the message comes from rc and not from
    // errno.
    Log::Warning(std::string("Could not start ") + args[0] + ": " + std::strerror(rc));
    return false;
  }
  // Reap the opener when it ends so it does not linger as a zombie.
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt waitpid before the child ends; only that case is tried again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  // True means that the program was started, not that it succeeded.
  return true;
}

// A failed query counts as no interface. The list is allocated by getifaddrs and must be released
// with freeifaddrs.
bool AskForInterfaces() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  const bool up = HasNonLoopbackInterface(list);
  freeifaddrs(list);
  return up;
}

// Listing the network interfaces is a netlink round trip to the kernel that
// cost a frame a few hundred microseconds each time the game asked. The first
// question is answered at once; after that a worker asks again at most once a
// second and callers read its latest answer.
class InterfaceProbe {
 public:
  static InterfaceProbe& Get() {
    static InterfaceProbe probe;
    return probe;
  }
  ~InterfaceProbe() {
    {
      // stop_ changes under the mutex so that the worker cannot miss it between testing its
      // condition and going to sleep.
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    if (worker_.joinable()) worker_.join();
  }
  bool Up() {
    std::unique_lock<std::mutex> lock(m_);
    const auto now = std::chrono::steady_clock::now();
    if (!known_) {
      // The query runs unlocked, so another caller may have answered meanwhile; known_ is tested
      // again and the first stored answer stands.
      lock.unlock();
      const bool up = AskForInterfaces();
      lock.lock();
      if (!known_) {
        up_ = up;
        known_ = true;
        askedAt_ = now;
      }
      return up_;
    }
    // wanted_ stays set until the worker has stored its answer, so requests do not pile up. With
    // an answer from second 0, a call at 0.4 s reads it as it is; a call at 1.0 s wakes the worker
    // and normally still returns the old value, and a later call sees the new one.
    if (!wanted_ && now - askedAt_ >= std::chrono::seconds(1)) {
      wanted_ = true;
      askedAt_ = now;
      // The thread starts with the first refresh, not with the first question. It cannot miss the
      // request, because its wait tests wanted_ before sleeping.
      if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
      cv_.notify_one();
    }
    return up_;
  }

 private:
  void Work() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      cv_.wait(lock, [this] { return stop_ || wanted_; });
      if (stop_) return;
      // Callers of Up must not wait for the kernel, so the lock is free during the query.
      lock.unlock();
      const bool up = AskForInterfaces();
      lock.lock();
      up_ = up;
      wanted_ = false;
    }
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::thread worker_;
  bool stop_ = false, wanted_ = false, known_ = false, up_ = false;
  std::chrono::steady_clock::time_point askedAt_;
};

}  // namespace

std::string Application::version() { return HB_VERSION; }

bool Application::IsOpenableUrl(const std::string& url) {
  if (url.empty() || url.size() > kMaxUrlLength) return false;
  size_t schemeEnd;
  auto startsWithNoCase = [&](const char* prefix) {
    size_t n = std::strlen(prefix);
    if (url.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  if (startsWithNoCase("https://"))
    schemeEnd = 8;
  else if (startsWithNoCase("http://"))
    schemeEnd = 7;
  else
    return false;

  for (size_t i = 0; i < url.size(); ++i) {
    if (!IsUrlChar(url[i])) return false;
    // A percent sign needs two hex digits after it. In a 15-character link with the sign at index
    // 13, 13 + 2 reaches the size and the link is refused.
    if (url[i] == '%' && (i + 2 >= url.size() || !IsHex(url[i + 1]) || !IsHex(url[i + 2]))) return false;
  }
  size_t hostEnd = url.find_first_of("/?#", schemeEnd);
  std::string host = url.substr(schemeEnd, hostEnd == std::string::npos ? std::string::npos : hostEnd - schemeEnd);
  if (host.empty() || host[0] == '-' || host[0] == '.' || host[0] == ':') return false;
  for (char c : host)
    if (!IsHostChar(c)) return false;  // also refuses "user@host"
  return true;
}

bool Application::OpenURL(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    Log::Warning("Application.OpenURL refused \"" + Printable(url) + "\": only http and https links open");
    return false;
  }
  // The link is one argument of its own: the opener never sees it as an option
  // (it starts with "http") and no shell ever parses it.
  return SpawnDetached({"xdg-open", url});
}

void Application::SetSpawner(Spawner s) { spawner = std::move(s); }

bool Application::SpawnDetached(const std::vector<std::string>& argv) {
  return spawner ? spawner(argv) : DefaultSpawn(argv);
}

void Application::Quit() {
  Log::Info("Application.Quit");
  // Without an engine there is nothing to stop, and only the log line remains.
  if (Engine* e = Engine::TryGet()) e->RequestQuit();
}

void Application::SetOfflineOverride(int mode) { offlineOverride = mode < 0 ? -1 : (mode > 0 ? 1 : 0); }

bool HasNonLoopbackInterface(const ifaddrs* list) {
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    // getifaddrs lists an interface once per address, and an entry may carry no address at all.
    if (!a->ifa_addr) continue;
    if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING) || (a->ifa_flags & IFF_LOOPBACK)) continue;
    if (a->ifa_addr->sa_family == AF_INET) return true;
    if (a->ifa_addr->sa_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
      // An IPv6 interface gives itself a link-local address without any router, so that alone does
      // not show a network.
      if (!IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) return true;
    }
  }
  return false;
}

NetworkReachability Application::internetReachability() {
  // The order matters: an override hides the setting, and a stored "offline" of 0 reports
  // reachable without asking the probe.
  if (offlineOverride >= 0)
    return offlineOverride == 1 ? NetworkReachability::NotReachable : NetworkReachability::ReachableViaLocalArea;
  SettingsStore& store = SettingsStore::Get();
  if (store.HasKey("offline"))
    return store.GetInt("offline") != 0 ? NetworkReachability::NotReachable
                                        : NetworkReachability::ReachableViaLocalArea;
  return InterfaceProbe::Get().Up() ? NetworkReachability::ReachableViaLocalArea : NetworkReachability::NotReachable;
}

}  // namespace hb
