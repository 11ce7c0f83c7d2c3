/*
 * Exercises a store of typed settings (int, float, text) through its whole life: setting, saving
 * to settings.json, reading back in a second store, and coping with files and folders that are
 * damaged or out of reach. Tests that need a disk make a TempDir, prepare what lies in it, open a
 * store there, and judge the outcome by file contents, folder listing and logged lines. A few
 * cases alter permissions, the file size limit, signal handling or the environment, and must put
 * these back before later code relies on them.
 */
#include "platform/store/SettingsStore.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/core/Log.h"

using namespace hb;
namespace fs = std::filesystem;

namespace {

// Owns a fresh folder for one test and deletes it with its contents at the end of the scope, so a
// test that returns early through an ASSERT cleans up as well.
struct TempDir {
  std::string path;
  TempDir() {
    std::string tmpl =
        (fs::temp_directory_path() / "hb-settings-XXXXXX").string();
    // mkdtemp replaces the six X's in place and returns the same buffer, so it needs a writable
    // string that lives until the path is copied.
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    // Removing entries needs write permission on the folder, which some cases take away. The
    // error_code overload then keeps a failed removal from throwing out of the destructor.
    chmod(path.c_str(), 0700);
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string file() const { return path + "/settings.json"; }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto &e : fs::directory_iterator(path))
      out.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare whole lists and rely on names[0]
    // and names[1].
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Collects what is logged between its construction and destruction, so the place where a test
// declares it decides which messages are counted. The hook holds a pointer to this object and
// therefore has to be removed before the object goes; a copy would remove the same id twice.
struct LogCapture {
  std::vector<std::pair<LogLevel, std::string>> lines;
  int id;
  LogCapture() {
    id = Log::AddHook([this](LogLevel l, std::string_view t) {
      lines.emplace_back(l, std::string(t));
    });
  }
  ~LogCapture() { Log::RemoveHook(id); }
  int Count(LogLevel level) const {
    int n = 0;
    for (auto &[l, t] : lines)
      n += l == level;
    return n;
  }
};

std::string ReadFile(const std::string &p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteFile(const std::string &p, const std::string &text) {
  // The temporary stream is flushed and closed at the end of this statement, so a store opened
  // next sees the full text.
  std::ofstream(p, std::ios::binary) << text;
}

// Compares bit patterns because == calls -0.0f and 0.0f equal, and a lost sign would go unnoticed.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

TEST(SettingsStore, RoundTripKeepsEveryTypeAndExactFloats) {
  TempDir dir;
  // Values that a careless text form would change: a negative zero, fractions without an exact
  // binary form, and the largest, smallest normal and smallest subnormal floats. 16777217 is 2^24
  // + 1, which a float already rounds to 16777216 here, before it is stored.
  const float floats[] = {1.0f,         0.1f,        -0.0f,
                          1.0f / 3.0f,  FLT_MAX,     FLT_MIN,
                          FLT_TRUE_MIN, 16777217.0f, 0.05f};
  // Multi-byte UTF-8, quotes, a newline and a tab all have to survive JSON escaping, and the
  // embedded braces must stay text and not become structure.
  const std::string text =
      "Ti\xe1\xba\xbfng Vi\xe1\xbb\x87t \"quoted\" {\"json\": [1]}\n\ttab";
  {
    // The writer is gone before the reader opens, so what the reader holds can only have come from
    // the file.
    SettingsStore s;
    ASSERT_TRUE(s.Open(dir.path));
    s.SetInt("int", 7);
    s.SetInt("intMin", INT_MIN);
    s.SetInt("intMax", INT_MAX);
    for (size_t i = 0; i < std::size(floats); ++i)
      s.SetFloat("f" + std::to_string(i), floats[i]);
    s.SetString("text", text);
    s.SetString("empty", "");
    ASSERT_TRUE(s.Save());
  }
  SettingsStore r;
  ASSERT_TRUE(r.Open(dir.path));
  EXPECT_EQ(r.size(), 5u + std::size(floats));
  EXPECT_EQ(r.GetInt("int"), 7);
  EXPECT_EQ(r.GetInt("intMin"), INT_MIN);
  EXPECT_EQ(r.GetInt("intMax"), INT_MAX);
  for (size_t i = 0; i < std::size(floats); ++i) {
    std::string key = "f" + std::to_string(i);
    ASSERT_TRUE(std::holds_alternative<float>(r.values().at(key))) << key;
    EXPECT_TRUE(SameBits(r.GetFloat(key), floats[i]))
        << key << " read back as " << r.GetFloat(key);
  }
  EXPECT_TRUE(std::holds_alternative<int>(r.values().at("int")));
  EXPECT_EQ(r.GetString("text"), text);
  EXPECT_TRUE(r.HasKey("empty"));
  // The fallback "x" shows the difference between a stored empty string and a missing key.
  EXPECT_EQ(r.GetString("empty", "x"), "");

  // The file says which type each value has; a float 1 is not an int 1.
  std::string file = ReadFile(dir.file());
  EXPECT_NE(file.find("\"version\": 1"), std::string::npos) << file;
  EXPECT_NE(file.find("\"int\": 7"), std::string::npos) << file;
  EXPECT_NE(file.find("\"float\": 1.0"), std::string::npos) << file;
  EXPECT_NE(file.find("\"float\": 0.1"), std::string::npos)
      << "shortest form expected: " << file;
}

TEST(SettingsStore, ReadingAcrossTypes) {
  SettingsStore s;
  s.OpenInMemory();
  s.SetFloat("f", 2.6f);
  s.SetFloat("neg", -2.5f);
  s.SetFloat("huge", 3e9f);
  s.SetInt("i", 5);
  s.SetString("t", "12");
  // Floats read as ints go to the nearest whole number, halves away from zero: 2.6 gives 3 and
  // -2.5 gives -3. 3e9 is beyond the int range and stops at INT_MAX.
  EXPECT_EQ(s.GetInt("f"), 3);
  EXPECT_EQ(s.GetInt("neg"), -3);
  EXPECT_EQ(s.GetInt("huge"), INT_MAX);
  EXPECT_EQ(s.GetFloat("i"), 5.0f);
  // Text is not parsed as a number: "12" yields the caller's fallback. The same holds the other
  // way, where an int read as text gives "none".
  EXPECT_EQ(s.GetInt("t", -1), -1);
  EXPECT_EQ(s.GetFloat("t", -1), -1.0f);
  EXPECT_EQ(s.GetString("i", "none"), "none");
  EXPECT_EQ(s.GetInt("missing", 9), 9);
  EXPECT_EQ(s.GetFloat("missing", 0.5f), 0.5f);
  // A later set of another type replaces the type too.
  s.SetInt("f", 1);
  EXPECT_TRUE(std::holds_alternative<int>(s.values().at("f")));
}

TEST(SettingsStore, NonFiniteFloatsAreRefused) {
  LogCapture log;
  SettingsStore s;
  s.OpenInMemory();
  s.SetFloat("music", 0.5f);
  s.SetFloat("music", NAN);
  s.SetFloat("music", INFINITY);
  // A refused set leaves the earlier value in place and logs one warning, so NAN and INFINITY
  // together make two.
  EXPECT_EQ(s.GetFloat("music"), 0.5f);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST(SettingsStore, DeleteKeyAndDeleteAllPersistOnSave) {
  TempDir dir;
  SettingsStore s;
  ASSERT_TRUE(s.Open(dir.path));
  s.SetInt("a", 1);
  s.SetString("b", "two");
  s.DeleteKey("a");
  // Deleting a key that does not exist must do no harm to the others.
  s.DeleteKey("never there");
  EXPECT_FALSE(s.HasKey("a"));
  ASSERT_TRUE(s.Save());
  {
    SettingsStore r;
    r.Open(dir.path);
    EXPECT_FALSE(r.HasKey("a"));
    EXPECT_EQ(r.GetString("b"), "two");
  }
  s.DeleteAll();
  EXPECT_EQ(s.size(), 0u);
  ASSERT_TRUE(s.Save());
  SettingsStore r;
  r.Open(dir.path);
  EXPECT_EQ(r.size(), 0u);
}

TEST(SettingsStore, SaveLeavesNoTemporaryFile) {
  TempDir dir;
  SettingsStore s;
  ASSERT_TRUE(
      s.Open(dir.path + "/nested/deeper")); // folders are made as needed
  s.SetInt("a", 1);
  ASSERT_TRUE(s.Save());
  s.SetInt("a", 2);
  ASSERT_TRUE(s.Save());
  std::vector<std::string> names;
  for (auto &e : fs::directory_iterator(dir.path + "/nested/deeper"))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"settings.json"});
}

// A failed save must keep the previous file whole and leave no temporary file.
TEST(SettingsStore, FailedSaveKeepsThePreviousFile) {
  // Each case brings about one fault and undoes it. mend runs even when breakIt returns false,
  // since breakIt may have changed something before it found that the fault does not take hold.
  struct Case {
    const char *name;
    std::function<bool(TempDir &)> breakIt; // false: cannot be arranged here
    std::function<void(TempDir &)> mend;
  };
  rlimit oldLimit{};
  const Case cases[] = {
      {"read-only folder",
       [](TempDir &d) {
         chmod(d.path.c_str(), 0500);
         return access(d.path.c_str(), W_OK) != 0; // root writes anyway
       },
       [](TempDir &d) { chmod(d.path.c_str(), 0700); }},
      {"write fails (file size limit)",
       [&](TempDir &) {
         // By default SIGXFSZ ends the process when a write passes the limit; ignored, it lets the
         // write fail with an error the store can report.
         std::signal(SIGXFSZ, SIG_IGN);
         getrlimit(RLIMIT_FSIZE, &oldLimit);
         rlimit small = oldLimit;
         // Only the soft limit is lowered. The hard limit stays as it was, so mend can raise the
         // soft one again without privileges.
         small.rlim_cur = 64;
         return setrlimit(RLIMIT_FSIZE, &small) == 0;
       },
       [&](TempDir &) {
         setrlimit(RLIMIT_FSIZE, &oldLimit);
         std::signal(SIGXFSZ, SIG_DFL);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    SettingsStore s;
    ASSERT_TRUE(s.Open(dir.path));
    s.SetString("GameData", "first");
    ASSERT_TRUE(s.Save());
    const std::string before = ReadFile(dir.file());

    // 4096 characters are far over the 64-byte limit, so the second case has to fail while
    // writing.
    s.SetString("GameData", std::string(4096, 'x'));
    if (!c.breakIt(dir)) {
      c.mend(dir);
      continue;
    }
    LogCapture log;
    bool saved = s.Save();
    // Mended before any check, so that reading the folder, reporting a failure and the closing
    // save all run under normal conditions.
    c.mend(dir);
    EXPECT_FALSE(saved);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(ReadFile(dir.file()), before);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"settings.json"});
    // Once the fault is gone the next save goes through.
    EXPECT_TRUE(s.Save());
  }
}

TEST(SettingsStore, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
  // In turn: broken syntax, a top level that is not an object, no version, a version other than 1,
  // values that are not an object, and an empty file.
  const char *damaged[] = {
      "{ not json",
      "[1, 2, 3]",
      R"({"values": {}})",
      R"({"version": 2, "values": {}})",
      R"({"version": 1, "values": []})",
      "",
  };
  for (const char *content : damaged) {
    SCOPED_TRACE(content);
    TempDir dir;
    WriteFile(dir.file(), content);
    LogCapture log;
    SettingsStore s;
    // Damage does not count as a failure to open: the file is moved out of the way and the store
    // remains usable on disk.
    EXPECT_TRUE(s.Open(dir.path));
    EXPECT_EQ(s.size(), 0u);
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_NE(log.lines[0].second.find("damaged"), std::string::npos)
        << log.lines[0].second;

    auto names = dir.Names();
    ASSERT_EQ(names.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // varying rest of the name open.
    EXPECT_EQ(names[0].rfind("settings.json.damaged-", 0), 0u) << names[0];
    EXPECT_EQ(ReadFile(dir.path + "/" + names[0]), content);

    // Saving afterwards writes a fresh file and leaves the damaged one alone.
    s.SetInt("fresh", 1);
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(dir.Names().size(), 2u);
    EXPECT_EQ(ReadFile(dir.path + "/" + names[0]), content);
  }
}

// One wrong value must not cost the player the save record beside it.
TEST(SettingsStore, ABadValueIsSkippedAndTheRestIsKept) {
  // A value must be an object with exactly one type whose content fits it. Refused here are a bare
  // number, fractions under int, two types at once, a number under text, a string under float, and
  // numbers out of range: 99999999999 exceeds INT_MAX and 1e300 exceeds FLT_MAX.
  const char *badValues[] = {
      R"(5)",
      R"({"int": 1.5})",
      R"({"int": 1, "float": 1})",
      R"({"int": 99999999999})",
      R"({"text": 3})",
      R"({"int": 0.5})",
      R"({"float": "0.5"})",
      R"({"float": 1e300})",
  };
  for (const char *bad : badValues) {
    SCOPED_TRACE(bad);
    TempDir dir;
    // The bad value sits between two good ones, which shows that reading goes on after it as well
    // as keeping what came before.
    const std::string content =
        std::string(
            R"({"version": 1, "values": {"GameData": {"text": "{\"money\": 243}"},)") +
        R"("music": )" + bad + R"(, "MultiplierRef": {"int": 2}}})";
    WriteFile(dir.file(), content);
    LogCapture log;
    SettingsStore s;
    EXPECT_TRUE(s.Open(dir.path));
    EXPECT_FALSE(s.inMemory());
    EXPECT_EQ(s.GetString("GameData"), "{\"money\": 243}");
    EXPECT_EQ(s.GetInt("MultiplierRef"), 2);
    EXPECT_FALSE(s.HasKey("music"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    ASSERT_EQ(log.Count(LogLevel::Warning),
              2); // the value, then where the original is
    EXPECT_NE(log.lines[0].second.find("\"music\""), std::string::npos)
        << log.lines[0].second;

    // The file stays where it was, and a copy of it is kept beside.
    auto names = dir.Names();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "settings.json");
    EXPECT_EQ(names[1].rfind("settings.json.damaged-", 0), 0u) << names[1];
    EXPECT_EQ(ReadFile(dir.path + "/" + names[1]), content);
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(ReadFile(dir.path + "/" + names[1]), content);
  }
}

// What sits under the settings name is read only when it is a regular file of
// sane size; anything else is set aside, and the store starts empty.
TEST(SettingsStore, WhatIsNotASmallRegularFileIsSetAside) {
  struct Case {
    const char *name;
    std::function<void(const std::string &)> make;
  };
  // Simply opening and reading these could hang or never end: a FIFO waits for a writer, and
  // /dev/zero has no last byte.
  const Case cases[] = {
      {"a FIFO",
       [](const std::string &p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"a link to an endless device",
       [](const std::string &p) {
         ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0);
       }},
      {"a broken link",
       [](const std::string &p) {
         ASSERT_EQ(symlink("/nonexistent/settings", p.c_str()), 0);
       }},
      {"a folder", [](const std::string &p) { fs::create_directory(p); }},
      {"a file over the size limit",
       [](const std::string &p) {
         // The text alone fills kMaxFileBytes and the JSON around it takes the file past the
         // limit. The JSON itself is well formed, so size is the one reason to refuse it.
         std::string big = R"({"version": 1, "values": {"t": {"text": ")";
         big += std::string(SettingsStore::kMaxFileBytes, 'x') + "\"}}}";
         WriteFile(p, big);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.make(dir.file());
    LogCapture log;
    SettingsStore s;
    EXPECT_TRUE(s.Open(dir.path));
    EXPECT_EQ(s.size(), 0u);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    auto names = dir.Names();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind("settings.json.damaged-", 0), 0u) << names[0];
    s.SetInt("fresh", 1);
    ASSERT_TRUE(s.Save());
    // A second store proves that the save really put a readable regular file under the name that
    // was blocked before.
    SettingsStore r;
    ASSERT_TRUE(r.Open(dir.path));
    EXPECT_EQ(r.GetInt("fresh"), 1);
  }
}

TEST(SettingsStore, TemporaryFilesOfInterruptedSavesAreRemovedOnOpen) {
  TempDir dir;
  WriteFile(dir.path + "/settings.json.tmp-a1B2c3", std::string(1000, 'x'));
  WriteFile(dir.path + "/settings.json.tmp-ZZZZZZ", "{");
  // Holds ".tmp-" but not the settings file's name in front, so the clean-up must leave it alone.
  WriteFile(dir.path + "/notes.tmp-keep", "mine");
  {
    SettingsStore s;
    ASSERT_TRUE(s.Open(dir.path));
    s.SetInt("a", 1);
    ASSERT_TRUE(s.Save());
  }
  EXPECT_EQ(dir.Names(),
            (std::vector<std::string>{"notes.tmp-keep", "settings.json"}));
}

// A folder or file that cannot be used leaves the game playable: what could
// be read is kept in memory, the file is never touched, and problem() says why.
TEST(SettingsStore, AnUnusableFolderOrFileKeepsTheStoreInMemory) {
  struct Case {
    const char *name;
    std::function<std::string(TempDir &)>
        arrange; // the folder to open; empty: cannot be arranged
    // Whether the value 4 in the file can still be read although nothing can be written.
    bool keepsValues;
  };
  const Case cases[] = {
      {"read-only folder",
       [](TempDir &d) {
         WriteFile(d.file(), R"({"version": 1, "values": {"a": {"int": 4}}})");
         chmod(d.path.c_str(), 0500);
         // Root passes the access check whatever the mode bits say; the empty string then tells
         // the loop to skip the case.
         return access(d.path.c_str(), W_OK) != 0 ? d.path : std::string();
       },
       true},
      {"data folder that is a file",
       [](TempDir &d) {
         WriteFile(d.path + "/plain", "x");
         return d.path + "/plain";
       },
       false},
      {"unreadable file",
       [](TempDir &d) {
         WriteFile(d.file(), R"({"version": 1, "values": {"a": {"int": 4}}})");
         chmod(d.file().c_str(), 0200);
         return access(d.file().c_str(), R_OK) != 0 ? d.path : std::string();
       },
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string folder = c.arrange(dir);
    if (folder.empty())
      continue; // root reads and writes anyway
    const std::string before = ReadFile(dir.file());
    LogCapture log;
    SettingsStore s;
    EXPECT_FALSE(s.Open(folder));
    EXPECT_TRUE(s.inMemory());
    EXPECT_FALSE(s.problem().empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // A read-only folder still lets the file be read, so "a" is 4; in the other two cases nothing
    // is loaded and the fallback -1 comes back.
    EXPECT_EQ(s.GetInt("a", -1), c.keepsValues ? 4 : -1);
    s.SetInt("a", 9);
    // In memory, Save reports success without writing, so callers need no special path for this
    // state.
    EXPECT_TRUE(s.Save());
    chmod(dir.path.c_str(), 0700);
    chmod(dir.file().c_str(), 0600);
    EXPECT_EQ(ReadFile(dir.file()), before);
  }
}

TEST(SettingsStore, SecondDamagedFileInTheSameSecondGetsItsOwnName) {
  TempDir dir;
  LogCapture log;
  for (int i = 0; i < 2; ++i) {
    // Different contents on each round let the last check tell two kept files from one file kept
    // twice. Had the second taken the first one's name, one of them would have been lost.
    WriteFile(dir.file(), "garbage " + std::to_string(i));
    SettingsStore s;
    s.Open(dir.path);
  }
  auto names = dir.Names();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(ReadFile(dir.path + "/" + names[0]),
            ReadFile(dir.path + "/" + names[1]));
}

TEST(SettingsStore, InMemorySaveTouchesNoFile) {
  SettingsStore s;
  s.OpenInMemory();
  s.SetInt("a", 1);
  EXPECT_TRUE(s.Save());
  EXPECT_TRUE(s.inMemory());
  EXPECT_TRUE(s.path().empty());
}

TEST(SettingsStore, DefaultDataDirFollowsXdg) {
  // Copied into strings because the pointers from getenv may no longer be valid after setenv.
  // hadXdg is kept apart since an unset variable and an empty one would both give "".
  std::string oldXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  bool hadXdg = getenv("XDG_DATA_HOME") != nullptr;
  std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", "/home/tester", 1);
  setenv("XDG_DATA_HOME", "/data/xdg", 1);
  EXPECT_EQ(DefaultDataDir(), "/data/xdg/haybrook");
  // The XDG rules accept absolute paths only, so a relative one counts as unset and the folder
  // under HOME is used.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(DefaultDataDir(), "/home/tester/.local/share/haybrook");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DefaultDataDir(), "/home/tester/.local/share/haybrook");
  // The variable was just unset, so it needs restoring only if it existed before. The checks above
  // are EXPECTs, which do not return early and so cannot skip this.
  if (hadXdg)
    setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
  setenv("HOME", oldHome.c_str(), 1);
}
