#include "platform/app/Application.h"

#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>

#include "BuildInfo.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"

using namespace hb;

namespace {

// Records what would have been started instead of starting it.
struct SpawnRecorder {
  std::vector<std::vector<std::string>> calls;
  SpawnRecorder() {
    Application::SetSpawner([this](const std::vector<std::string>& argv) {
      calls.push_back(argv);
      return true;
    });
  }
  ~SpawnRecorder() { Application::SetSpawner({}); }
};

struct LogCapture {
  std::vector<std::string> warnings;
  int id;
  LogCapture() {
    id = Log::AddHook([this](LogLevel l, std::string_view t) {
      if (l == LogLevel::Warning) warnings.emplace_back(t);
    });
  }
  ~LogCapture() { Log::RemoveHook(id); }
};

}  // namespace

TEST(Application, Identity) {
  EXPECT_EQ(Application::productName(), "Haybrook");
  EXPECT_EQ(Application::version(), HB_VERSION);
  EXPECT_FALSE(Application::version().empty());
  EXPECT_EQ(Application::targetFrameRate, 60);
}

TEST(Application, UrlValidation) {
  struct Case {
    std::string url;
    bool ok;
  };
  const Case cases[] = {
      {"https://example.com", true},
      {"http://example.com/privacy", true},
      {"HTTPS://Example.com/a/b?q=1&r=%20x#frag", true},
      {"https://example.com:8443/path_(x)~!$'*+,;=", true},
      {"https://[2001:db8::1]/", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"-x", false},
      {"--help", false},
      {"ftp://example.com", false},
      {"mailto:someone@example.com", false},
      {"http:example.com", false},
      {"https://", false},
      {"https:///path", false},
      {"https://-oProxyCommand=x", false},
      {"https://user:pass@example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\nrm -rf ~", false},
      {"https://example.com/\t", false},
      {"https://example.com/`id`", false},
      {"https://example.com/$(id)\"", false},
      {"https://example.com/%zz", false},
      {"https://example.com/%4", false},
      {"https://ex\xc3\xa4mple.com", false},
      {" https://example.com", false},
      {std::string("https://example.com/\0x", 22), false},
      {"https://example.com/" + std::string(3000, 'a'), false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Application::IsOpenableUrl(c.url), c.ok) << "\"" << c.url << "\"";
}

TEST(Application, OpenUrlHandsTheLinkOverAsOneArgument) {
  SpawnRecorder spawn;
  LogCapture log;
  EXPECT_TRUE(Application::OpenURL("https://example.com/terms?a=1&b=2"));
  ASSERT_EQ(spawn.calls.size(), 1u);
  EXPECT_EQ(spawn.calls[0], (std::vector<std::string>{"xdg-open", "https://example.com/terms?a=1&b=2"}));

  EXPECT_FALSE(Application::OpenURL("file:///etc/passwd"));
  EXPECT_FALSE(Application::OpenURL("https://example.com/\x1b[31m;reboot"));
  EXPECT_EQ(spawn.calls.size(), 1u);
  ASSERT_EQ(log.warnings.size(), 2u);
  EXPECT_NE(log.warnings[0].find("file:///etc/passwd"), std::string::npos);
  // The refused text is logged with its control characters escaped.
  EXPECT_EQ(log.warnings[1].find('\x1b'), std::string::npos);
  EXPECT_NE(log.warnings[1].find("\\x1b"), std::string::npos);
}

TEST(Application, QuitRequestsTheEngineToStop) {
  Engine e;
  EXPECT_FALSE(e.quitRequested());
  Application::Quit();
  EXPECT_TRUE(e.quitRequested());
}

TEST(Application, ReachabilityFromOverrideThenSettingThenInterfaces) {
  SettingsStore& store = SettingsStore::Get();
  store.OpenInMemory();
  Application::SetOfflineOverride(-1);

  store.SetInt("offline", 1);
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
  store.SetInt("offline", 0);
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalArea);

  // --offline wins over the setting; the override can also force online.
  Application::SetOfflineOverride(1);
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
  store.SetInt("offline", 1);
  Application::SetOfflineOverride(0);
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalArea);

  Application::SetOfflineOverride(-1);
  store.OpenInMemory();
}

TEST(Application, InterfaceScan) {
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  sockaddr_in6 linkLocal{};
  linkLocal.sin6_family = AF_INET6;
  linkLocal.sin6_addr.s6_addr[0] = 0xfe;
  linkLocal.sin6_addr.s6_addr[1] = 0x80;
  sockaddr_in6 global6{};
  global6.sin6_family = AF_INET6;
  global6.sin6_addr.s6_addr[0] = 0x20;
  global6.sin6_addr.s6_addr[1] = 0x01;

  auto one = [](sockaddr* addr, unsigned flags) {
    ifaddrs a{};
    a.ifa_name = const_cast<char*>("eth0");
    a.ifa_addr = addr;
    a.ifa_flags = flags;
    return a;
  };
  const unsigned upRunning = IFF_UP | IFF_RUNNING;
  struct Case {
    const char* what;
    ifaddrs entry;
    bool reachable;
  };
  Case cases[] = {
      {"loopback", one(reinterpret_cast<sockaddr*>(&v4), upRunning | IFF_LOOPBACK), false},
      {"down", one(reinterpret_cast<sockaddr*>(&v4), IFF_RUNNING), false},
      {"not running", one(reinterpret_cast<sockaddr*>(&v4), IFF_UP), false},
      {"no address", one(nullptr, upRunning), false},
      {"ipv6 link-local only", one(reinterpret_cast<sockaddr*>(&linkLocal), upRunning), false},
      {"ipv4 up", one(reinterpret_cast<sockaddr*>(&v4), upRunning), true},
      {"ipv6 global up", one(reinterpret_cast<sockaddr*>(&global6), upRunning), true},
  };
  for (Case& c : cases) EXPECT_EQ(HasNonLoopbackInterface(&c.entry), c.reachable) << c.what;
  EXPECT_FALSE(HasNonLoopbackInterface(nullptr));
  // A usable interface anywhere in the list counts.
  cases[0].entry.ifa_next = &cases[5].entry;
  EXPECT_TRUE(HasNonLoopbackInterface(&cases[0].entry));
}
