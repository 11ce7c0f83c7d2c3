/*
 * Collects the engine's counts and the subsystems' members into one JSON object, then saves it.
 * The section writers share that object, so two using the same key would overwrite each other.
 * Saving goes through a temporary file beside the target, and a failed step is logged and returned
 * as false.
 */
#include "app/StateSummary.h"

#include <cstdio>
#include <fstream>

#include "app/StateSections.h"
#include "platform/core/Engine.h"
#include "platform/tween/Tween.h"

nlohmann::json BuildStateSummary(hb::Engine& engine, bool gameScene) {
  nlohmann::json out = nlohmann::json::object();
  out["frames"] = engine.time().frameCount;
  out["gameSeconds"] = engine.time().time;
  out["objects"] = engine.objectCount();
  out["routines"] = engine.routineCount();
  out["tweens"] = hb::Tweens::ActiveCount();
  if (gameScene) {
    WriteCoreState(out);
    WriteGoodsState(out);
    WriteShopState(out);
    WriteEventsState(out);
    WriteRewardsState(out);
    WritePopupsState(out);
    WriteHudState(out);
    WriteFarmState(out);
    WriteUnlockState(out);
    WriteWorkersState(out);
  }
  return out;
}

bool WriteStateSummary(const nlohmann::json& summary, const std::string& path) {
  std::string tmp = path + ".tmp";
  {
    // The inner block closes the stream, which flushes it, before the rename below; for out.json
    // the text goes to out.json.tmp first.
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) {
      hb::Log::Error("cannot write the state summary to " + path);
      return false;
    }
    f << summary.dump(2) << "\n";
    if (!f.good()) {
      hb::Log::Error("cannot write the state summary to " + path);
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    hb::Log::Error("cannot write the state summary to " + path);
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}
