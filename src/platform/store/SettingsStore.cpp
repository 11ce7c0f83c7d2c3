/*
 * Loads typed key/value settings from one JSON file into a map, serves reads and changes from that
 * map, and writes the whole map back on request. Open comes first when the values are to reach the
 * disk: it probes the folder, checks the file through ParseDocument and decides whether the store
 * is tied to it. That decision lives in inMemory_, which starts true and turns false just where
 * Open succeeds; Save writes nothing while it is true. Getters and setters touch values_ and do no
 * file access. A file with unusable content is renamed aside, so the next Save cannot overwrite
 * it.
 */
#include "platform/store/SettingsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "platform/core/Log.h"

namespace hb {

namespace {

constexpr int kFormatVersion = 1;
constexpr const char *kFileName = "settings.json";

std::string ErrnoText() { return std::strerror(errno); }

// The float as the JSON number that reads back as exactly the same float.
// The shortest decimal form is preferred because it is what a person expects
// to see in the file; when it does not survive the trip through a double
// (a double-rounding corner case), the exact double value of the float is used.
double FloatForJson(float v) {
  // to_chars adds no terminating NUL, so a string is built from the range it returns before strtod
  // reads it. For 0.1f the text is "0.1", which casts back to the same float, and the file shows
  // 0.1 instead of 0.10000000149011612.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  double d = std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
  if (static_cast<float>(d) == v)
    return d;
  return static_cast<double>(v);
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// Reads the document into `out`; on a wrong shape of the whole document
// returns false with a reason. A single bad entry is skipped with a warning
// and counted in `badEntries`, so one wrong value does not cost the rest.
bool ParseDocument(const std::string &text,
                   std::map<std::string, SettingsStore::Value> &out,
                   std::string &why, int &badEntries) {
  badEntries = 0;
  // With exceptions off, bad text yields a discarded value instead of a throw. The checks run from
  // the outside in, and those on the document as a whole return before `out` is touched.
  nlohmann::json doc =
      nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    why = "not valid JSON";
    return false;
  }
  if (!doc.is_object()) {
    why = "not a JSON object";
    return false;
  }
  auto version = doc.find("version");
  if (version == doc.end() || !version->is_number_integer()) {
    why = "no format version";
    return false;
  }
  if (version->get<int64_t>() != kFormatVersion) {
    why = "unknown format version " + version->dump();
    return false;
  }
  auto values = doc.find("values");
  if (values == doc.end() || !values->is_object()) {
    why = "no \"values\" object";
    return false;
  }
  for (auto it = values->begin(); it != values->end(); ++it) {
    const nlohmann::json &entry = it.value();
    std::string bad;
    if (!entry.is_object() || entry.size() != 1) {
      bad = "is not a one-field object";
    } else {
      const std::string &type = entry.begin().key();
      const nlohmann::json &v = entry.begin().value();
      if (type == "int" && v.is_number_integer()) {
        // The library keeps parsed non-negative integers as unsigned, and one above the int64
        // range would wrap if fetched as signed, so each kind is compared in its own type.
        // 3000000000 fails the first test and -3000000000 the second.
        if (v.is_number_unsigned()
                ? v.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())
                : (v.get<int64_t>() < std::numeric_limits<int>::min() ||
                   v.get<int64_t>() > std::numeric_limits<int>::max()))
          bad = "is an int out of range";
        else
          out[it.key()] = static_cast<int>(v.get<int64_t>());
      } else if (type == "float" && v.is_number()) {
        double d = v.get<double>();
        // Anything below FLT_MAX plus half its last step rounds to a finite
        // float.
        const double limit =
            double(std::numeric_limits<float>::max()) + std::ldexp(1.0, 103);
        // FLT_MAX is 2^128 - 2^104, so the limit is 2^128 - 2^103. A double exactly on it is a tie
        // that rounds to infinity, hence >= and not >. Integers are accepted here too: {"float":
        // 3} loads as 3.0f.
        if (!std::isfinite(d) || std::fabs(d) >= limit)
          bad = "is a float out of range";
        else
          out[it.key()] = static_cast<float>(d);
      } else if (type == "text" && v.is_string()) {
        out[it.key()] = v.get<std::string>();
      } else {
        bad = "has a wrong type";
      }
    }
    if (!bad.empty()) {
      ++badEntries;
      Log::Warning(
          "Settings: value \"" + it.key() + "\" " + bad + " (" +
          entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
          "); skipped");
    }
  }
  return true;
}

// A name beside `path` that no earlier kept file uses.
std::string AsideName(const std::string &path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string base = path + ".damaged-" + UtcStamp();
  std::string aside = base;
  // symlink_status does not follow links, so a dangling link counts as a taken name too. The stamp
  // has a resolution of one second; names made within the same second get "-2", "-3" and so on.
  for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n)
    aside = base + "-" + std::to_string(n);
  return aside;
}

// Leftovers of saves killed between creating and renaming their temporary file.
void RemoveStaleTemporaries(const std::string &dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Matches the names mkstemp makes in Save and in CanCreateFileIn, so it has to change together
  // with both templates. A folder that cannot be listed just ends the loop.
  const std::string prefix = std::string(kFileName) + ".tmp-";
  int removed = 0;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0)
      continue;
    std::error_code rm;
    if (fs::remove(it->path(), rm))
      ++removed;
  }
  if (removed > 0)
    Log::Info("Settings: removed " + std::to_string(removed) +
              " temporary file" + (removed == 1 ? "" : "s") +
              " left by interrupted saves in " + dir);
}

// Whether a new file can be made in `dir`, tried with a real one.
bool CanCreateFileIn(const std::string &dir, std::string &why) {
  // mkstemp replaces the X's in place, so it needs a writable, NUL-terminated buffer. The name
  // follows the pattern of Save's temporaries, so a probe cut short before the unlink is swept up
  // by a later Open.
  std::string tmpl = dir + "/" + kFileName + ".tmp-XXXXXX";
  std::vector<char> p(tmpl.begin(), tmpl.end());
  p.push_back('\0');
  int fd = mkstemp(p.data());
  if (fd < 0) {
    why = ErrnoText();
    return false;
  }
  close(fd);
  unlink(p.data());
  return true;
}

} // namespace

SettingsStore &SettingsStore::Get() {
  static SettingsStore store;
  return store;
}

// Tried in order: an absolute XDG_DATA_HOME, a non-empty HOME, the user's entry in the password
// database, the current folder. XDG_DATA_HOME=/data gives /data/haybrook; the others get
// /.local/share/haybrook appended.
std::string DefaultDataDir() {
  // XDG: a relative XDG_DATA_HOME is invalid and must be ignored.
  const char *xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/')
    return std::string(xdg) + "/haybrook";
  std::string home;
  if (const char *h = std::getenv("HOME"); h && h[0]) {
    home = h;
  } else if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  } else {
    home = ".";
  }
  return home + "/.local/share/haybrook";
}

void SettingsStore::OpenInMemory() {
  values_.clear();
  problem_.clear();
  dir_.clear();
  path_.clear();
  inMemory_ = true;
}

bool SettingsStore::Open(const std::string &dir) {
  namespace fs = std::filesystem;
  values_.clear();
  dir_ = dir;
  path_ = (fs::path(dir) / kFileName).string();
  // Stays true until one of the successful exits, so a failure that returns early leaves Save
  // switched off and the file on disk unchanged.
  inMemory_ = true;
  problem_.clear();
  auto memoryOnly = [&](const std::string &what) {
    problem_ = what;
    Log::Error(what +
               "; progress is kept in memory only and will not be saved");
    return false;
  };

  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec))
    return memoryOnly("Settings folder " + dir + " cannot be created (" +
                      (ec ? ec.message() : std::string("not a folder")) + ")");

  RemoveStaleTemporaries(dir);
  // Checked now rather than at the first save, when the play would be lost.
  std::string why;
  // Kept for later instead of returned on at once: a readable file in a read-only folder is still
  // loaded, and the failure is reported at the end.
  const bool writable = CanCreateFileIn(dir, why);

  // Counts as success when the rename works: values_ is still empty at each call, and the path is
  // free for the next Save. If the file cannot be moved, the store falls back to memory so that
  // Save does not replace it.
  auto setAside = [&](const std::string &reason) {
    const std::string aside = AsideName(path_);
    if (!writable || std::rename(path_.c_str(), aside.c_str()) != 0)
      return memoryOnly("Settings file " + path_ + " " + reason +
                        " and cannot be moved aside (" +
                        (writable ? ErrnoText() : why) + ")");
    Log::Error("Settings file " + path_ + " " + reason + "; kept as " + aside +
               ", starting with empty settings");
    inMemory_ = false;
    return true;
  };

  // Asks about the name itself, not about what a link points to. A dangling link therefore goes on
  // to the open below and is moved aside, while a missing name gives an empty store whose file the
  // first Save creates.
  if (!fs::exists(fs::symlink_status(path_, ec))) {
    if (!writable)
      return memoryOnly("Settings folder " + dir + " is not writable (" + why +
                        ")");
    inMemory_ = false;
    return true;
  }

  // Only a regular file of sane size is read: a FIFO would block for ever, a
  // device could be endless.
  int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ELOOP)
      return setAside("is a broken link");
    // Unreadable is not damaged: leave the file alone and do not overwrite it.
    return memoryOnly("Settings file " + path_ + " cannot be read (" +
                      ErrnoText() + ")");
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return setAside("is not a regular file");
  }
  if (st.st_size > off_t(kMaxFileBytes)) {
    close(fd);
    return setAside("is larger than " +
                    std::to_string(kMaxFileBytes / (1024 * 1024)) + " MB");
  }
  std::string text;
  char buf[65536];
  bool readFailed = false;
  // The limit is checked again while reading because a file can grow after fstat. The text ends up
  // at most one buffer past it, and a file of exactly kMaxFileBytes is still accepted.
  while (text.size() <= kMaxFileBytes) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      readFailed = true;
      break;
    }
    if (n == 0)
      break;
    text.append(buf, size_t(n));
  }
  close(fd);
  if (readFailed)
    return memoryOnly("Settings file " + path_ + " cannot be read (" +
                      ErrnoText() + ")");
  if (text.size() > kMaxFileBytes)
    return setAside("is larger than " +
                    std::to_string(kMaxFileBytes / (1024 * 1024)) + " MB");

  std::map<std::string, Value> loaded;
  int badEntries = 0;
  if (!ParseDocument(text, loaded, why, badEntries))
    return setAside("is damaged (" + why + ")");
  values_ = std::move(loaded);
  if (badEntries > 0) {
    // The next save drops the bad entries; keep the original for whoever looks.
    const std::string copy = AsideName(path_);
    std::ofstream out(copy, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (out)
      Log::Warning("Settings file " + path_ + " had " +
                   std::to_string(badEntries) + " bad value" +
                   (badEntries == 1 ? "" : "s") + "; the original is kept as " +
                   copy);
    else
      Log::Warning(
          "Settings file " + path_ +
          " had bad values; no copy of the original could be written to " +
          copy);
  }
  // What was loaded stays readable. ParseDocument sets `why` just when it fails, so it still holds
  // the reason found by CanCreateFileIn.
  if (!writable)
    return memoryOnly("Settings folder " + dir + " is not writable (" + why +
                      ")");
  inMemory_ = false;
  return true;
}

bool SettingsStore::HasKey(const std::string &key) const {
  return values_.count(key) > 0;
}

int SettingsStore::GetInt(const std::string &key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end())
    return fallback;
  if (auto *i = std::get_if<int>(&it->second))
    return *i;
  if (auto *f = std::get_if<float>(&it->second)) {
    // Clamped before the cast, since converting a double outside the int range is undefined.
    // std::round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3, while 3e9 gives
    // INT_MAX. No NaN arrives here, as ParseDocument and SetFloat both refuse it.
    double r = std::round(double(*f));
    if (r <= double(std::numeric_limits<int>::min()))
      return std::numeric_limits<int>::min();
    if (r >= double(std::numeric_limits<int>::max()))
      return std::numeric_limits<int>::max();
    return static_cast<int>(r);
  }
  return fallback;
}

float SettingsStore::GetFloat(const std::string &key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end())
    return fallback;
  if (auto *f = std::get_if<float>(&it->second))
    return *f;
  if (auto *i = std::get_if<int>(&it->second))
    return static_cast<float>(*i);
  return fallback;
}

std::string SettingsStore::GetString(const std::string &key,
                                     const std::string &fallback) const {
  auto it = values_.find(key);
  if (it == values_.end())
    return fallback;
  if (auto *s = std::get_if<std::string>(&it->second))
    return *s;
  return fallback;
}

void SettingsStore::SetInt(const std::string &key, int v) { values_[key] = v; }

void SettingsStore::SetFloat(const std::string &key, float v) {
  // JSON has no NaN or infinity; the library would write null, which ParseDocument rejects. The
  // key keeps its earlier value.
  if (!std::isfinite(v)) {
    Log::Warning("Settings: refused a non-finite float for \"" + key + "\"");
    return;
  }
  values_[key] = v;
}

void SettingsStore::SetString(const std::string &key, const std::string &v) {
  values_[key] = v;
}

void SettingsStore::DeleteKey(const std::string &key) { values_.erase(key); }

void SettingsStore::DeleteAll() { values_.clear(); }

bool SettingsStore::Save() {
  if (inMemory_)
    return true;

  // Made an object explicitly: with no keys a default json value would be written as null, and
  // ParseDocument would refuse the file.
  nlohmann::json values = nlohmann::json::object();
  for (const auto &[key, value] : values_) {
    if (auto *i = std::get_if<int>(&value))
      values[key] = {{"int", *i}};
    else if (auto *f = std::get_if<float>(&value))
      values[key] = {{"float", FloatForJson(*f)}};
    else
      values[key] = {{"text", std::get<std::string>(value)}};
  }
  nlohmann::json doc = {{"version", kFormatVersion},
                        {"values", std::move(values)}};
  // Invalid UTF-8 in a text is replaced rather than thrown on.
  std::string text =
      doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

  // Temporary file in the same folder so the rename cannot cross file systems.
  std::string tmpl = path_ + ".tmp-XXXXXX";
  std::vector<char> tmpPath(tmpl.begin(), tmpl.end());
  tmpPath.push_back('\0');
  int fd = mkstemp(tmpPath.data());
  if (fd < 0) {
    Log::Error("Settings cannot be saved: no temporary file in " + dir_ + " (" +
               ErrnoText() + ")");
    return false;
  }
  // errno is copied before close and unlink can change it. `fd` is captured by reference, so once
  // the code below has closed it and set it to -1, it is not closed a second time. The old
  // settings file stays in place.
  auto fail = [&](const std::string &what) {
    std::string err = ErrnoText();
    if (fd >= 0)
      close(fd);
    unlink(tmpPath.data());
    Log::Error("Settings cannot be saved to " + path_ + ": " + what + " (" +
               err + ")");
    return false;
  };
  const char *p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return fail("write failed");
    p += n;
    left -= size_t(n);
  }
  // Flushed before the rename; otherwise a crash could leave the final name on a file whose
  // contents had not reached the disk.
  if (fsync(fd) != 0)
    return fail("fsync failed");
  int closed = close(fd);
  fd = -1;
  if (closed != 0)
    return fail("close failed");
  if (std::rename(tmpPath.data(), path_.c_str()) != 0)
    return fail("rename failed");

  // Make the rename itself durable.
  int dfd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
  // A failure here does not fail the save, as the new file already has its name.
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

} // namespace hb
