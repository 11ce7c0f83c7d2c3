#pragma once
// Loads the save record once at start and writes a fresh snapshot of the live
// state: when the app is paused or loses focus, when it quits, every 10 s of
// play (a kill loses at most that; the record is half a kilobyte), a second
// after a new game starts, and whenever another part asks (SaveNow: a pad
// opened, a level-up reward taken, an upgrade bought, before the game reloads
// its boot scene).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/core/GameData.h"
#include "platform/core/Engine.h"

class DataManager : public hb::Component {
public:
  static inline hb::Ref<DataManager> instance;
  // The record as loaded at start (none on a new game). Not replaced after
  // saving: every reader sees the record of the start of the run.
  std::optional<GameData> gameData;

  // Seconds of play between two automatic saves.
  float autoSaveInterval = 10;
  float autoSaveTimer = 0;
  // Seconds of a new game before its first save.
  static constexpr float kFirstSaveDelay = 1;

  // ---- sources of the per-object lists ---------------------------------
  // The parts that keep per-object state fill these when they are built;
  // each appends what the active objects hold, in scene-search order. An
  // empty source contributes nothing.
  struct ListSources {
    std::function<void(std::vector<SaveEntry> &)> shelves; // product id, stock
    std::function<void(std::vector<SaveEntry> &)> stacks;  // product id, stock
    std::function<void(std::vector<SaveEntry> &)>
        lines; // goods id, upgrade level (open lines only)
    std::function<void(std::vector<int32_t> &)>
        readyPlots; // product ids of ready farm plots
    std::function<float(hb::SceneObject *pad)>
        padRemain; // money still owed on a pad object
  };
  static inline ListSources sources;

  // ResetGameProgress wiped the store: saving again would undo the reset.
  static inline bool savingBlocked = false;

  std::optional<GameData> LoadGameData();
  // Builds a record from the live state, stores it under "GameData" and
  // writes the settings to disk. Returns whether it was written.
  bool SaveGameData();
  // The record the live state would save now (no store access).
  GameData Snapshot() const;
  // The save hook for other parts: saves through the single DataManager.
  static bool SaveNow();

  void OnCreate() override;
  void Update() override;
  void OnAppPause(bool paused) override;
  void OnAppQuit() override;
  void OnDestroy() override;

  static constexpr const char *kKey = "GameData";
  static constexpr const char *kDamagedKey = "GameData.damaged";

  // A part that restores per-object state clamped a value of the record: the
  // original record is kept (once per run), because the next save overwrites
  // it.
  void KeepOriginalRecord(const std::string &why);

private:
  void KeepDamaged(const std::string &text);
  std::string originalText_;
  bool originalKept_ = false;
};
