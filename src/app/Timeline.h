#pragma once
// The progress timeline (--timeline FILE): one CSV row every 10 game seconds
// with what a designer reads off a playthrough — money, level, experience,
// the unlock order's position, pads open, sales, thefts, goods on shelves,
// workers awake, upgrades bought (the product lines' levels added up) and, in
// a window, the frame rate over those 10 seconds.
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

#include "platform/core/Engine.h"

class TimelineWriter : public hb::Component {
 public:
  static constexpr double kInterval = 10.0;
  static constexpr const char* kHeader =
      "seconds,money,level,exp,currentUnlocked,padsOpen,served,thefts,shelfGoods,workersAwake,upgrades,fps";
  bool windowed = false;
  // Hired workers awake now; filled by the hired help (none until then).
  static inline std::function<int32_t()> workersAwake;

  // Opens `path` and writes the header; false (with an error line) when it cannot.
  bool Open(const std::string& path);
  // The row for the state now, `fps` as given (empty when headless).
  static std::string Row(double seconds, const std::string& fps);

  void Update() override;

 private:
  std::ofstream out_;
  double next_ = kInterval;
  double since_ = 0;
  int64_t frames_ = 0;
};

// Starts the timeline in the running scene; false when the file cannot be written.
bool StartTimeline(hb::Engine& engine, const std::string& path, bool windowed);
