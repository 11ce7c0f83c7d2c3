#pragma once
// The settings store: ints, floats and texts by key, kept in one JSON file
// ($XDG_DATA_HOME/haybrook/settings.json, ~/.local/share/haybrook/ when unset,
// or --data-dir). Save writes atomically (temporary file, flush, rename); the
// temporary files of interrupted saves are removed when the store opens. A
// damaged file (or anything that is not a regular file of at most 4 MB) is
// moved aside as settings.json.damaged-<UTC time>, logged as an error, and the
// store starts empty. A single bad value is skipped with a warning, the rest
// is kept, and a copy of the original file is kept under the same kind of name.
//
// Each value keeps its type on disk: {"version":1,"values":{"k":{"int":1}}},
// with "float" and "text" for the other two, so a float 1.0 stays a float.
// Floats are written with enough digits to read back bit for bit.
//
// Reading across types: GetInt of a float key rounds to the nearest int
// (clamped to the int range), GetFloat of an int key converts it; a text
// key read as a number, or a number read as text, gives the fallback.
// Changes live in memory until Save().
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace hb {

class SettingsStore {
public:
  static SettingsStore &Get();

  // Opens the store in `dir` (created if missing) and loads it. Returns false
  // when the folder or the file cannot be used (not creatable, not writable,
  // unreadable): the store then keeps its values in memory only, with what it
  // could read, so an unreadable file is never overwritten; problem() says why.
  bool Open(const std::string &dir);
  // In-memory only (tests); Save() then does nothing but succeed.
  void OpenInMemory();
  const std::string &path() const { return path_; }
  const std::string &directory() const { return dir_; }

  bool HasKey(const std::string &key) const;
  int GetInt(const std::string &key, int fallback = 0) const;
  float GetFloat(const std::string &key, float fallback = 0.0f) const;
  std::string GetString(const std::string &key,
                        const std::string &fallback = "") const;
  void SetInt(const std::string &key, int v);
  void SetFloat(const std::string &key,
                float v); // NaN and infinities are refused
  void SetString(const std::string &key, const std::string &v);
  void DeleteKey(const std::string &key);
  void DeleteAll();
  // Writes atomically; false (and an error line) when it could not.
  bool Save();
  bool inMemory() const { return inMemory_; }
  // Why Open fell back to memory only; empty when it did not.
  const std::string &problem() const { return problem_; }
  static constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;
  size_t size() const { return values_.size(); }

  using Value = std::variant<int, float, std::string>;
  const std::map<std::string, Value> &values() const { return values_; }

private:
  std::map<std::string, Value> values_;
  std::string dir_, path_, problem_;
  bool inMemory_ = true;
};

// The default data folder ($XDG_DATA_HOME/haybrook or ~/.local/share/haybrook).
std::string DefaultDataDir();

} // namespace hb
