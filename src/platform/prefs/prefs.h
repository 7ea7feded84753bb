#pragma once

// Player preferences: settings, unlocked levels, the last name typed in. A small
// typed map (int, float, string) kept in memory and written to one prefs.json in
// the user's data folder only when Save() is called — the game saves at scene
// changes, on pause or focus loss and on quit, never on every Set.
//
// A key holds one type at a time; setting it with another type replaces it, and
// reading it as another type gives the caller's default. A damaged file never
// stops the game: it is kept aside as prefs.json.corrupt (an unreadable one as
// prefs.json.unreadable) and play goes on with defaults. Entries of a type a
// newer version of the game wrote are kept as they are and written back.

#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <variant>

class Prefs {
 public:
  // May be empty; then messages go to stderr as "[error] ...", "[warning] ...", "[info] ...".
  std::function<void(const std::string&)> onError;
  std::function<void(const std::string&)> onWarning;
  std::function<void(const std::string&)> onInfo;

  // An empty directory keeps everything in memory: Load and Save do nothing
  // and succeed.
  explicit Prefs(std::string directory = "");

  void SetDirectory(std::string directory);
  // directory + "/prefs.json"; empty when in memory only.
  std::string FilePath() const;

  // Replaces the store with the file's contents. A folder that cannot be used
  // (unsearchable, not a folder, a name too long) is one error, and the store
  // stays in memory from then on (FilePath() turns empty). A missing file gives an empty
  // store and succeeds. An unreadable or corrupt file gives an empty store and
  // returns false; it is renamed aside first, and when even that fails, Save
  // refuses to overwrite it. Temporary files left by a save that was cut off
  // are removed.
  bool Load();
  // Writes the whole store atomically (temporary file, flush, rename), creating
  // the directory if needed. On failure the previous file is left as it was.
  bool Save();

  bool HasKey(const std::string& key) const;
  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;

  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, std::string value);
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // True when the store differs from what was last loaded or saved.
  bool dirty() const { return unsaved; }

  // key -> value, keys in sorted order, for the state dump.
  nlohmann::json ToJson() const;

 private:
  using Value = std::variant<int, float, std::string>;

  std::string directory;
  std::map<std::string, Value> entries;
  // Entries of types this version does not know, and top-level keys it does
  // not know, exactly as the file had them (as JSON text).
  std::map<std::string, std::string> keptEntries;
  std::string keptTopLevel = "{}";
  int fileVersion = 1;
  bool protectFile = false;  // the file could be neither read nor moved aside
  bool unsaved = false;
  std::string lastSaveFailure;  // said once until a save succeeds

  void RemoveStaleTemporaries() const;

  void Set(const std::string& key, Value value);
  void Error(const std::string& message) const;
  void Warn(const std::string& message) const;
  void Info(const std::string& message) const;
};
