#include <gtest/gtest.h>

#include "platform/core/Engine.h"

using namespace hb;

namespace {

// Records every handler call as "<name>:<handler>".
struct Recorder : Component {
  std::vector<std::string>* log;
  std::string id;
  std::function<void(Recorder&)> onUpdate;
  Recorder(std::vector<std::string>* l, std::string n) : log(l), id(std::move(n)) {}
  void Put(const char* what) { log->push_back(id + ":" + what); }
  void OnCreate() override { Put("create"); }
  void OnEnable() override { Put("enable"); }
  void Start() override { Put("start"); }
  void Update() override {
    Put("update");
    if (onUpdate) onUpdate(*this);
  }
  void OnDisable() override { Put("disable"); }
  void OnDestroy() override { Put("destroy"); }
};

}  // namespace

TEST(Lifecycle, CreateEnableStartThenUpdate) {
  Engine e;
  std::vector<std::string> log;
  auto* o = e.CreateObject("a");
  o->AddComponent<Recorder>(&log, "a");
  EXPECT_EQ(log, (std::vector<std::string>{"a:create", "a:enable"}));
  e.Frame(1.0 / 60);
  e.Frame(1.0 / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"a:create", "a:enable", "a:start", "a:update", "a:update"}));
}
