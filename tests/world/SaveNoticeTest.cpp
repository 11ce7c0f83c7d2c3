// The game scene tells the player when progress cannot be saved, and only then.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "world/Sections.h"
#include "world/Texts.h"

namespace {

// Looks only at active texts whose direct parent is named SaveNotice; an empty string means no
// notice is showing, so one comparison serves both cases.
std::string NoticeText(hb::Engine &e) {
  for (hb::Text *t : e.FindAll<hb::Text>())
    if (t->object()->parent() && t->object()->parent()->name == "SaveNotice" &&
        t->object()->activeInHierarchy())
      return t->text;
  return "";
}

TEST(SaveNotice, ShownOnlyWhenTheDataFolderCannotBeUsed) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("hb-notice-" + std::to_string(::getpid()));
  // A regular file occupies the path, so the store cannot use it as a folder.
  std::ofstream(file) << "not a folder";
  const std::string expected =
      world::TextTable()->textLanguages[world::TextId::kSaveUnavailable].eng;
  // The failing case runs first, so the second pass also shows that a successful reopening of the
  // shared store clears the notice.
  for (bool usable : {false, true}) {
    SCOPED_TRACE(usable ? "usable" : "unusable");
    hb::SettingsStore &store = hb::SettingsStore::Get();
    if (usable)
      store.OpenInMemory();
    else
      EXPECT_FALSE(store.Open(file.string()));
    hb::Engine e;
    e.System<hb::AudioSystem>();
    e.System<hb::Input>();
    world::RegisterScenes(e);
    e.LoadScene("Haybrook");
    e.RunFor(0.1, 1.0 / 60);
    EXPECT_EQ(NoticeText(e), usable ? "" : expected);
  }
  // The store outlives this test, so it is left usable for whichever runs next in the process.
  hb::SettingsStore::Get().OpenInMemory();
  std::filesystem::remove(file);
}

} // namespace
