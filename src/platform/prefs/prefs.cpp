#include "platform/prefs/prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/json_limits.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "prefs.json";
constexpr const char* kCorruptSuffix = ".corrupt";
constexpr const char* kUnreadableSuffix = ".unreadable";
constexpr const char* kTempInfix = ".tmp-";
// Far beyond any player's settings; a bigger file is not ours.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
constexpr int kFormatVersion = 1;

using Json = nlohmann::json;
using PrefValue = std::variant<int, float, std::string>;

// Keys and strings come from game code and may hold anything; a bad UTF-8
// sequence is written as U+FFFD rather than losing the whole save.
std::string Dump(const Json& json, int indent = -1) {
  return json.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::string Quoted(const std::string& key) { return Dump(Json(key)); }

// JSON has no NaN or infinity, so those few floats travel as strings.
Json EncodeFloat(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // A float widened to double prints with the double's shortest round-trip
  // digits, which narrow back to the very same float.
  return static_cast<double>(value);
}

std::optional<float> DecodeFloat(const Json& json) {
  if (json.is_string()) {
    const auto& text = json.get_ref<const std::string&>();
    if (text == "nan") return std::numeric_limits<float>::quiet_NaN();
    if (text == "inf") return std::numeric_limits<float>::infinity();
    if (text == "-inf") return -std::numeric_limits<float>::infinity();
    return std::nullopt;
  }
  if (!json.is_number()) return std::nullopt;
  const double wide = json.get<double>();
  if (std::fabs(wide) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(wide);
}

std::optional<int> DecodeInt(const Json& json) {
  if (json.is_number_unsigned()) {
    const auto value = json.get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(value);
  }
  if (json.is_number_integer()) {
    const auto value = json.get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
      return std::nullopt;
    }
    return static_cast<int>(value);
  }
  return std::nullopt;
}

Json EncodeValue(const PrefValue& value) {
  if (const int* i = std::get_if<int>(&value)) return *i;
  if (const float* f = std::get_if<float>(&value)) return EncodeFloat(*f);
  return std::get<std::string>(value);
}

const char* TypeName(const PrefValue& value) {
  switch (value.index()) {
    case 0:
      return "int";
    case 1:
      return "float";
    default:
      return "string";
  }
}

// Floats compare by bits so that -0 over 0 counts as a change and a NaN over
// the same NaN does not.
bool SameValue(const PrefValue& a, const PrefValue& b) {
  if (a.index() != b.index()) return false;
  if (const float* f = std::get_if<float>(&a)) {
    return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  }
  return a == b;
}

struct ParsedFile {
  std::map<std::string, PrefValue> entries;
  std::map<std::string, Json> kept;  // entries of unknown types, verbatim
  Json keptTopLevel = Json::object();
  int version = kFormatVersion;
  std::vector<std::string> rejected;  // malformed entries, set aside
  std::vector<std::string> notes;     // entries skipped, newer format
  std::string error;                  // empty when the file is usable
};

ParsedFile ParseDocument(const Json& doc) {
  ParsedFile parsed;
  auto fail = [&](std::string reason) {
    parsed.entries.clear();
    parsed.error = std::move(reason);
    return std::move(parsed);
  };

  if (!doc.is_object()) return fail("top level is not an object");
  const auto version = doc.find("version");
  if (version == doc.end() || !version->is_number_integer()) {
    return fail("\"version\" is missing or not an integer");
  }
  const auto fileVersion = json_limits::Int(*version, 1, 1'000'000);
  if (!fileVersion) return fail("\"version\" " + Dump(*version) + " is not a format version");
  if (*fileVersion != kFormatVersion) {
    parsed.notes.push_back("written with format version " + std::to_string(*fileVersion) +
                           ", reading what this version understands and keeping the rest");
  }
  parsed.version = static_cast<int>(std::max<long long>(*fileVersion, kFormatVersion));
  for (const auto& [key, value] : doc.items())
    if (key != "version" && key != "entries") parsed.keptTopLevel[key] = value;
  const auto entries = doc.find("entries");
  if (entries == doc.end() || !entries->is_object()) {
    return fail("\"entries\" is missing or not an object");
  }

  // One damaged entry costs only itself.
  auto reject = [&](std::string reason) { parsed.rejected.push_back(std::move(reason)); };
  for (const auto& [key, entry] : entries->items()) {
    const std::string where = "entry " + Quoted(key);
    if (!entry.is_object()) {
      reject(where + " is not an object");
      continue;
    }
    const auto type = entry.find("type");
    if (type == entry.end() || !type->is_string()) {
      reject(where + " has no \"type\" string");
      continue;
    }
    const auto value = entry.find("value");
    if (value == entry.end()) {
      reject(where + " has no \"value\"");
      continue;
    }

    const auto& typeName = type->get_ref<const std::string&>();
    if (typeName == "int") {
      const auto decoded = DecodeInt(*value);
      if (decoded)
        parsed.entries.emplace(key, *decoded);
      else
        reject(where + " of type int holds " + Dump(*value));
    } else if (typeName == "float") {
      const auto decoded = DecodeFloat(*value);
      if (decoded)
        parsed.entries.emplace(key, *decoded);
      else
        reject(where + " of type float holds " + Dump(*value));
    } else if (typeName == "string") {
      if (value->is_string())
        parsed.entries.emplace(key, value->get<std::string>());
      else
        reject(where + " of type string holds " + Dump(*value));
    } else {
      parsed.notes.push_back("keeping " + where + " of unknown type " + Quoted(typeName) + " as it is");
      parsed.kept.emplace(key, entry);
    }
  }
  return parsed;
}

std::string ErrnoText(int error) { return std::strerror(error); }

// Reads the file's text once more only to find keys an object gives twice, which the
// JSON reader takes silently (the last one wins).
class DuplicateKeys : public nlohmann::json_sax<Json> {
 public:
  std::vector<std::string> found;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    open.emplace_back();
    return true;
  }
  bool key(string_t& k) override {
    if (!open.empty() && !open.back().insert(k).second && found.size() < kMaxReported) found.push_back(k);
    return true;
  }
  bool end_object() override {
    if (!open.empty()) open.pop_back();
    return true;
  }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  static constexpr size_t kMaxReported = 20;
  std::vector<std::set<std::string>> open;
};

// Why a prefs folder cannot be used at all (empty when it can, or when it does not
// exist yet and will be made at the first save).
std::string UnusableFolder(const std::string& directory) {
  struct stat st = {};
  if (::stat(directory.c_str(), &st) != 0) {
    if (errno != ENOENT) return ErrnoText(errno);
    // Missing: its nearest existing parent must let us make it.
    std::string parent = directory;
    while (!parent.empty() && parent.back() == '/') parent.pop_back();
    const auto slash = parent.find_last_of('/');
    parent = slash == std::string::npos ? "." : slash == 0 ? "/" : parent.substr(0, slash);
    if (::stat(parent.c_str(), &st) != 0) return errno == ENOENT ? std::string() : ErrnoText(errno);
    if (!S_ISDIR(st.st_mode)) return parent + " is not a folder";
    return ::access(parent.c_str(), W_OK | X_OK) == 0 ? std::string() : ErrnoText(errno);
  }
  if (!S_ISDIR(st.st_mode)) return "it is not a folder";
  if (::access(directory.c_str(), R_OK | W_OK | X_OK) != 0) return ErrnoText(errno);
  return "";
}

// Makes the rename itself durable. Best effort: some file systems refuse to
// sync a directory, and the data is already safe in the file by then.
void SyncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Prefs::Prefs(std::string directory) : directory(std::move(directory)) {}

void Prefs::SetDirectory(std::string newDirectory) { directory = std::move(newDirectory); }

std::string Prefs::FilePath() const {
  if (directory.empty()) return "";
  return directory + "/" + kFileName;
}

void Prefs::RemoveStaleTemporaries() const {
  // A save writes prefs.json.tmp-XXXXXX and renames it; one that was cut off
  // leaves its temporary behind. Nothing else writes these names.
  std::error_code ec;
  const std::string prefix = std::string(kFileName) + kTempInfix;
  std::vector<fs::path> stale;
  for (auto it = fs::directory_iterator(directory, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) == 0) stale.push_back(it->path());
  }
  for (const auto& path : stale) {
    std::error_code removeError;
    if (fs::remove(path, removeError)) Info("removed " + path.string() + ", left by a save that was cut off");
  }
}

bool Prefs::Load() {
  if (directory.empty()) return true;
  if (const std::string why = UnusableFolder(directory); !why.empty()) {
    Error("the preferences folder " + directory + " cannot be used (" + why +
          "); preferences are kept in memory only for this run");
    directory.clear();
    return false;
  }

  entries.clear();
  keptEntries.clear();
  keptTopLevel = "{}";
  fileVersion = kFormatVersion;
  protectFile = false;
  unsaved = false;
  RemoveStaleTemporaries();
  const std::string path = FilePath();

  // A file that cannot be used is moved aside so the next save cannot
  // destroy it; when it cannot even be moved, saving is refused instead.
  auto setAside = [&](const std::string& problem, const char* suffix) {
    const std::string aside = path + suffix;
    std::error_code renameError;
    fs::rename(path, aside, renameError);
    if (renameError) {
      protectFile = true;
      Warn(path + " " + problem + " and could not be moved to " + aside + ": " + renameError.message() +
           "; starting with defaults, and preferences will not be saved over it");
    } else {
      Warn(path + " " + problem + "; kept aside as " + aside + ", starting with defaults");
    }
    return false;
  };

  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) {
    Info("no " + path + " yet, starting with defaults");
    return true;
  }
  if (ec || status.type() != fs::file_type::regular) {
    return setAside("cannot be read (" + (ec ? ec.message() : std::string("not a regular file")) + ")",
                    kUnreadableSuffix);
  }
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size > kMaxFileBytes) return setAside("is too large to be preferences", kCorruptSuffix);

  std::ifstream in(path, std::ios::binary);
  std::string text;
  if (in.is_open()) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) return setAside("cannot be read", kUnreadableSuffix);

  ParsedFile parsed;
  Json doc;
  std::string parseError;
  if (json_limits::Parse(text, doc, parseError))
    parsed = ParseDocument(doc);
  else
    parsed.error = parseError;

  // Kept rather than deleted so a player's settings can still be rescued
  // by hand; an older copy is replaced so only the latest one stays.
  if (!parsed.error.empty()) return setAside("is corrupt (" + parsed.error + ")", kCorruptSuffix);

  for (const auto& note : parsed.notes) Warn(path + ": " + note);
  DuplicateKeys duplicates;
  Json::sax_parse(text, &duplicates);
  for (const auto& key : duplicates.found)
    Warn(path + ": the key " + Quoted(key) + " is given more than once; the last one is used");
  if (!parsed.rejected.empty()) {
    // The good entries are kept; the file as it was goes aside so the damaged
    // ones can still be rescued by hand before the next save drops them.
    const std::string aside = path + kCorruptSuffix;
    fs::copy_file(path, aside, fs::copy_options::overwrite_existing, ec);
    for (const auto& reason : parsed.rejected)
      Warn(path + ": " + reason + "; left out" +
           (ec ? " (and the file could not be copied to " + aside + ": " + ec.message() + ")"
               : ", the file as it was is kept as " + aside));
  }
  entries = std::move(parsed.entries);
  for (auto& [key, entry] : parsed.kept) keptEntries[key] = entry.dump();
  keptTopLevel = parsed.keptTopLevel.dump();
  fileVersion = parsed.version;
  Info("loaded " + std::to_string(entries.size() + keptEntries.size()) + " preferences from " + path);
  return true;
}

bool Prefs::Save() {
  if (directory.empty()) {
    unsaved = false;
    return true;
  }
  const std::string path = FilePath();
  // The same failure again (every scene change and the quit save) is said once.
  auto failed = [&](const std::string& why) {
    std::string message = "cannot save " + path + ": " + why + "; the previous file is left as it was";
    if (message != lastSaveFailure) Warn(message);
    lastSaveFailure = std::move(message);
    return false;
  };

  if (protectFile) return failed("it could not be read at start and is not overwritten");
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (ec) return failed("cannot create " + directory + " (" + ec.message() + ")");

  Json doc = Json::parse(keptTopLevel, nullptr, false);
  if (!doc.is_object()) doc = Json::object();
  doc["version"] = fileVersion;
  doc["entries"] = Json::object();
  for (const auto& [key, entry] : keptEntries) doc["entries"][key] = Json::parse(entry, nullptr, false);
  for (const auto& [key, value] : entries) {
    doc["entries"][key] = {{"type", TypeName(value)}, {"value", EncodeValue(value)}};
  }
  const std::string text = Dump(doc, 2) + "\n";

  // The temporary file sits next to the real one so the rename never crosses
  // file systems and either the old or the new file is there after a crash.
  std::string temp = path + kTempInfix + "XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return failed("cannot create a temporary file (" + ErrnoText(errno) + ")");

  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    std::remove(temp.c_str());
    return failed("cannot open " + temp + " (" + ErrnoText(error) + ")");
  }
  int error = 0;
  if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0 ||
      ::fsync(::fileno(file)) != 0) {
    error = errno;
  }
  if (std::fclose(file) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    std::remove(temp.c_str());
    return failed(ErrnoText(error));
  }

  SyncDirectory(directory);
  unsaved = false;
  lastSaveFailure.clear();
  return true;
}

bool Prefs::HasKey(const std::string& key) const { return entries.contains(key) || keptEntries.contains(key); }

int Prefs::GetInt(const std::string& key, int defaultValue) const {
  const auto it = entries.find(key);
  if (it == entries.end()) return defaultValue;
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : defaultValue;
}

float Prefs::GetFloat(const std::string& key, float defaultValue) const {
  const auto it = entries.find(key);
  if (it == entries.end()) return defaultValue;
  const float* value = std::get_if<float>(&it->second);
  return value ? *value : defaultValue;
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) const {
  const auto it = entries.find(key);
  if (it == entries.end()) return defaultValue;
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : defaultValue;
}

void Prefs::SetInt(const std::string& key, int value) { Set(key, value); }

void Prefs::SetFloat(const std::string& key, float value) { Set(key, value); }

void Prefs::SetString(const std::string& key, std::string value) { Set(key, std::move(value)); }

void Prefs::DeleteKey(const std::string& key) {
  if (entries.erase(key) + keptEntries.erase(key) > 0) unsaved = true;
}

void Prefs::DeleteAll() {
  if (entries.empty() && keptEntries.empty()) return;
  entries.clear();
  keptEntries.clear();
  unsaved = true;
}

nlohmann::json Prefs::ToJson() const {
  Json dump = Json::object();
  for (const auto& [key, value] : entries) dump[key] = EncodeValue(value);
  return dump;
}

void Prefs::Set(const std::string& key, Value value) {
  const auto it = entries.find(key);
  if (it != entries.end() && SameValue(it->second, value)) return;
  keptEntries.erase(key);
  entries.insert_or_assign(key, std::move(value));
  unsaved = true;
}

void Prefs::Warn(const std::string& message) const {
  if (onWarning) {
    onWarning(message);
  } else {
    std::cerr << "[warning] " << message << '\n';
  }
}

void Prefs::Error(const std::string& message) const {
  if (onError) {
    onError(message);
  } else {
    std::cerr << "[error] " << message << '\n';
  }
}

void Prefs::Info(const std::string& message) const {
  if (onInfo) {
    onInfo(message);
  } else {
    std::cerr << "[info] " << message << '\n';
  }
}
