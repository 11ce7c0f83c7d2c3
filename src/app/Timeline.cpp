/*
 * Samples the running game into CSV rows. StartTimeline attaches the writer to a new object and
 * opens its file; from then on Update counts frames and unscaled time, and when a row is due has
 * Row gather the values. Row appends its fields in the order of kHeader, so a new column must go
 * into both at the same position.
 */
#include "app/Timeline.h"

#include <cstdio>

#include "app/StateSections.h"
#include "game/checkout/Cashier.h"
#include "game/core/GameManager.h"
#include "game/core/LevelMangament.h"
#include "game/goods/Shelf.h"
#include "game/npc/CustomerSpawner.h"
#include "platform/core/Time.h"

namespace {

std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

}  // namespace

bool TimelineWriter::Open(const std::string& path) {
  out_.open(path, std::ios::out | std::ios::trunc);
  if (!out_) {
    hb::Log::Error("Timeline file " + path + " cannot be written");
    return false;
  }
  out_ << kHeader << '\n';
  out_.flush();
  return true;
}

std::string TimelineWriter::Row(double seconds, const std::string& fps) {
  const GameManager* gm = GameManager::instance.get();
  int32_t served = 0, shelfGoods = 0, thefts = 0;
  for (const Cashier* c : hb::FindAll<Cashier>()) served += c->served;
  for (const Shelf* s : hb::FindAll<Shelf>()) shelfGoods += s->currentQuantity;
  if (const CustomerSpawner* sp = hb::Engine::Get().FindFirst<CustomerSpawner>()) thefts = sp->thefts;
  std::string r = Num(seconds);
  // Without a GameManager its fields are written as 0, which keeps the number of columns fixed.
  r += "," + Num(gm ? gm->money : 0);
  r += "," + std::to_string(gm ? gm->level : 0);
  r += "," + Num(gm ? gm->currentExp : 0);
  r += "," + std::to_string(gm ? gm->currentUnlocked : 0);
  r += "," + std::to_string(gm ? gm->shopUnlocked.size() + gm->videoAdShopUnlocked.size() : 0);
  r += "," + std::to_string(served);
  r += "," + std::to_string(thefts);
  r += "," + std::to_string(shelfGoods);
  r += "," + std::to_string(workersAwake ? workersAwake() : 0);
  int32_t upgrades = 0;
  for (const LevelMangament* l : hb::FindAll<LevelMangament>(true)) upgrades += l->level;
  r += "," + std::to_string(upgrades);
  r += "," + fps;
  return r;
}

void TimelineWriter::Update() {
  since_ += hb::Time::unscaledDeltaTime();
  ++frames_;
  const double now = hb::Engine::Get().time().time;
  // The tolerance lets a clock summed from frame steps to 9.9999995 count as 10, rather than a
  // frame late.
  if (now + 1e-6 < next_) return;
  // Stepping from the due time, not from now, prevents drift: a row written at 10.4 still leaves
  // the next due at 20.
  next_ += kInterval;
  const std::string fps = windowed && since_ > 0 ? Num(double(frames_) / since_) : "";
  out_ << Row(now, fps) << '\n';
  out_.flush();  // a killed run keeps what it wrote
  since_ = 0;
  frames_ = 0;
}

bool StartTimeline(hb::Engine& engine, const std::string& path, bool windowed) {
  auto* w = engine.CreateObject("Timeline")->AddComponent<TimelineWriter>();
  w->windowed = windowed;
  // Set only when empty, so a counter installed earlier stays in use.
  if (!TimelineWriter::workersAwake) TimelineWriter::workersAwake = WorkersAwake;
  return w->Open(path);
}
