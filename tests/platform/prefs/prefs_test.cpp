/*
 * Tests the Prefs key-value store against real files, by setting typed values, saving them and
 * loading them through a second instance. The fixture gives each test its own temporary directory
 * and builds Prefs objects whose warnings land in one shared list, so a test can check the
 * returned result, the files on disk and the messages together. Damaged, duplicate and unknown
 * content is planted by writing prefs.json by hand before Load. Other tests make saving fail, or
 * kill a saving process, and then look at which files remain.
 */
#include "platform/prefs/prefs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// Reads raw bytes, so comparisons are exact. A file that cannot be opened yields an empty string
// just as an empty file does, so existence has to be checked separately.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces existing content. The temporary stream is destroyed at the end of the statement, which
// flushes and closes the file before the caller goes on. Parent directories are not created, so
// callers make them first.
void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Names of one directory level, subdirectories included. Comparing the whole set also catches
// unexpected leftovers, not just a missing file.
std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// A fresh directory per test and Prefs instances whose messages are recorded.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "prefs-test-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
    // buffer, and root can be taken from it only afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
  }
  void TearDown() override {
    // The error_code overloads keep a failed cleanup from throwing out of the fixture.
    std::error_code ec;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
  }

  // The warning hook captures this, so the returned object must not outlive the fixture. Instances
  // made in one test append to the same list, which is why tests clear it between phases. onError
  // is left unset; a test that needs it installs its own.
  Prefs Make(const fs::path& dir) {
    Prefs prefs(dir.string());
    prefs.onWarning = [this](const std::string& m) { warnings.push_back(m); };
    prefs.onInfo = [](const std::string&) {};
    return prefs;
  }

  fs::path root;
  std::vector<std::string> warnings;
};

// Comparing bits is stricter than ==, under which NaN differs from itself and -0.0 equals 0.0.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST_F(PrefsTest, EveryTypeRoundTripsExactlyThroughANewInstance) {
  // None of these three levels exists yet, so the first Save has to create them.
  const fs::path dir = root / "not" / "yet" / "there";
  // JSON numbers have no form for infinity or NaN, and 0.1f, the largest and the smallest float
  // lose bits if printed with too few digits.
  const std::vector<float> floats = {0.1f,
                                     1e-7f,
                                     -0.0f,
                                     2.5f,
                                     std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN()};
  // Keys that look like paths or need escaping must stay plain keys.
  const std::vector<std::string> oddKeys = {"",         "../../etc/passwd", "a/b\\c",
                                            "quote\"d", "tab\tnew\nline",   "Schlüssel-鍵-🔦"};
  {
    // The writer lives only in this block, so the values checked below can have come only from the
    // file.
    Prefs prefs = Make(dir);
    prefs.SetInt("UnlockLevel0", 1);
    prefs.SetInt("min", INT_MIN);
    prefs.SetInt("max", INT_MAX);
    for (size_t i = 0; i < floats.size(); ++i) prefs.SetFloat("f" + std::to_string(i), floats[i]);
    prefs.SetString("name", "x");
    prefs.SetString("empty", "");
    for (const auto& key : oddKeys) prefs.SetString(key, "value of " + key);
    ASSERT_TRUE(prefs.Save());
    EXPECT_FALSE(prefs.dirty());
  }
  // Only the one file, no temporary left behind.
  EXPECT_EQ(Listing(dir), std::set<std::string>{"prefs.json"});

  Prefs loaded = Make(dir);
  loaded.SetInt("stale", 7);  // Load replaces what was in memory
  ASSERT_TRUE(loaded.Load());
  EXPECT_FALSE(loaded.dirty());
  EXPECT_FALSE(loaded.HasKey("stale"));
  EXPECT_EQ(loaded.GetInt("UnlockLevel0"), 1);
  EXPECT_EQ(loaded.GetInt("min"), INT_MIN);
  EXPECT_EQ(loaded.GetInt("max"), INT_MAX);
  for (size_t i = 0; i < floats.size(); ++i) {
    // The default 123.f matches none of the listed floats, so a lost key fails here instead of
    // passing by chance.
    EXPECT_EQ(Bits(loaded.GetFloat("f" + std::to_string(i), 123.f)), Bits(floats[i])) << "float #" << i;
  }
  EXPECT_EQ(loaded.GetString("name"), "x");
  EXPECT_TRUE(loaded.HasKey("empty"));
  for (const auto& key : oddKeys) EXPECT_EQ(loaded.GetString(key), "value of " + key);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(PrefsTest, AKeyHoldsOneTypeAndOtherTypesReadAsTheDefault) {
  Prefs prefs = Make(root);
  // A key has one slot whatever the type: each Set below replaces value and type together, and a
  // getter of another type returns the caller's default without converting.
  prefs.SetInt("k", 3);
  EXPECT_EQ(prefs.GetFloat("k", -1.f), -1.f);
  EXPECT_EQ(prefs.GetString("k", "d"), "d");

  prefs.SetFloat("k", 2.5f);
  EXPECT_EQ(prefs.GetInt("k", -1), -1);
  EXPECT_EQ(prefs.GetFloat("k"), 2.5f);

  prefs.SetString("k", "s");
  EXPECT_EQ(prefs.GetFloat("k", -1.f), -1.f);
  EXPECT_EQ(prefs.GetString("k"), "s");

  prefs.SetInt("k", 4);
  EXPECT_EQ(prefs.GetInt("k"), 4);
  // After four sets of three types just the last one is left, so no earlier typed value lingers
  // under the key.
  EXPECT_EQ(prefs.ToJson(), nlohmann::json({{"k", 4}}));

  EXPECT_EQ(prefs.GetInt("missing", 9), 9);
  EXPECT_FALSE(prefs.HasKey("missing"));
}

TEST_F(PrefsTest, NothingIsWrittenUntilSaveAndDirtyFollowsRealChanges) {
  Prefs prefs = Make(root);
  ASSERT_TRUE(prefs.Load());  // no file yet: fine, empty
  EXPECT_FALSE(prefs.dirty());

  prefs.SetInt("a", 1);
  prefs.SetFloat("b", 0.0f);
  EXPECT_TRUE(prefs.dirty());
  EXPECT_FALSE(fs::exists(prefs.FilePath()));

  ASSERT_TRUE(prefs.Save());
  // Snapshot for the check further down: the later edits change memory and the dirty flag, but the
  // file must keep exactly these bytes until the next Save.
  const std::string saved = ReadFile(prefs.FilePath());
  prefs.SetInt("a", 1);  // same value, missing key: nothing changes
  prefs.DeleteKey("nope");
  EXPECT_FALSE(prefs.dirty());
  prefs.SetFloat("b", -0.0f);  // equal to 0 but not the same float
  EXPECT_TRUE(prefs.dirty());
  prefs.DeleteKey("a");
  EXPECT_EQ(ReadFile(prefs.FilePath()), saved);

  prefs.DeleteAll();
  ASSERT_TRUE(prefs.Save());
  Prefs reread = Make(root);
  ASSERT_TRUE(reread.Load());
  EXPECT_EQ(reread.ToJson(), nlohmann::json::object());
}

TEST_F(PrefsTest, FileHasTheDocumentedShapeAndTheDumpIsSorted) {
  Prefs prefs = Make(root);
  prefs.SetString("name", "x");
  prefs.SetFloat("MouseSens", 2.5f);
  prefs.SetInt("UnlockLevel0", 1);
  ASSERT_TRUE(prefs.Save());

  const auto file = nlohmann::json::parse(ReadFile(prefs.FilePath()));
  // Comparing parsed values ignores whitespace and key order, so this pins the structure and not
  // the layout.
  EXPECT_EQ(file, nlohmann::json::parse(R"({"version": 1, "entries": {
        "UnlockLevel0": {"type": "int", "value": 1},
        "MouseSens": {"type": "float", "value": 2.5},
        "name": {"type": "string", "value": "x"}}})"));
  // Here the text itself is compared, so order counts. Keys sort by byte value, capitals first: M,
  // U, then n, although "name" was set first.
  EXPECT_EQ(prefs.ToJson().dump(), R"({"MouseSens":2.5,"UnlockLevel0":1,"name":"x"})");
}

TEST_F(PrefsTest, CorruptFileIsKeptAsideAndPlayGoesOnWithDefaults) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty file", ""},
      {"bad json", R"({"version": 1, "entries": {)"},
      {"not an object", "[1, 2]"},
      {"no version", R"({"entries": {}})"},
      {"entries not an object", R"({"version": 1, "entries": []})"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    // The case name doubles as the directory name, so no case sees files of another.
    const fs::path dir = root / name;
    fs::create_directories(dir);
    WriteFile(dir / "prefs.json", bytes);
    // An earlier set-aside file is already there, to show that the newer damaged one takes its
    // place.
    WriteFile(dir / "prefs.json.corrupt", "an older casualty");
    warnings.clear();

    Prefs prefs = Make(dir);
    // Set before Load to show that a failed Load also drops what was in memory.
    prefs.SetInt("before", 1);
    EXPECT_FALSE(prefs.Load());
    EXPECT_EQ(prefs.ToJson(), nlohmann::json::object());
    EXPECT_EQ(ReadFile(dir / "prefs.json.corrupt"), bytes);
    EXPECT_FALSE(fs::exists(dir / "prefs.json"));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("prefs.json is corrupt ("));
    EXPECT_THAT(warnings[0], HasSubstr("prefs.json.corrupt"));

    // After the damaged file has been moved away the same instance can save again, and the new
    // file holds only what was set since.
    prefs.SetInt("after", 2);
    ASSERT_TRUE(prefs.Save());
    Prefs reread = Make(dir);
    EXPECT_TRUE(reread.Load());
    EXPECT_EQ(reread.ToJson(), nlohmann::json({{"after", 2}}));
  }
}

TEST_F(PrefsTest, AMalformedEntryIsSetAsideAndTheGoodOnesKept) {
  // Each case is valid JSON with one bad entry. 4294967296 is 2^32, whose low 32 bits are all
  // zero, so a careless narrowing would give a plausible 0; 1e300 is far above the largest float,
  // about 3.4e38.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"entry not an object", R"(5)"},
      {"entry without type", R"({"value": 5})"},
      {"entry without value", R"({"type": "int"})"},
      {"int holding a string", R"({"type": "int", "value": "5"})"},
      {"int holding a fraction", R"({"type": "int", "value": 1.5})"},
      {"int out of range", R"({"type": "int", "value": 4294967296})"},
      {"float out of range", R"({"type": "float", "value": 1e300})"},
      {"float holding a word", R"({"type": "float", "value": "fast"})"},
      {"string holding a number", R"({"type": "string", "value": 5})"},
  };
  for (const auto& [name, bad] : cases) {
    SCOPED_TRACE(name);
    const fs::path dir = root / name;
    fs::create_directories(dir);
    // The bad entry "a" sits between two good ones, so reading must carry on past it.
    const std::string bytes = R"({"version": 1, "entries": {"Best": {"type": "int", "value": 7}, "a": )" + bad +
                              R"(, "Name": {"type": "string", "value": "x"}}})";
    WriteFile(dir / "prefs.json", bytes);
    warnings.clear();

    Prefs prefs = Make(dir);
    // Unlike a file that is corrupt as a whole, this Load succeeds. The complete original text is
    // still copied aside, since a later Save could otherwise lose the bad entry.
    EXPECT_TRUE(prefs.Load());
    EXPECT_EQ(prefs.ToJson(), nlohmann::json({{"Best", 7}, {"Name", "x"}}));
    EXPECT_EQ(ReadFile(dir / "prefs.json.corrupt"), bytes) << "the damaged entry can still be rescued";
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("entry \"a\""));
    EXPECT_THAT(warnings[0], HasSubstr("prefs.json.corrupt"));
  }
}

TEST_F(PrefsTest, UnknownEntryTypesAreKeptVerbatimAndWrittenBack) {
  // A newer game wrote a type and a top-level key this one does not know.
  WriteFile(root / "prefs.json", R"({"version": 3, "cloud": {"id": "x"}, "entries": {
        "Volume": {"type": "float", "value": 0.75},
        "Subtitles": {"type": "bool", "value": true, "since": 2},
        "Best": {"type": "int", "value": 12}}})");
  {
    Prefs prefs = Make(root);
    EXPECT_TRUE(prefs.Load());
    // An entry of unknown type is left out of ToJson, yet HasKey reports it and typed getters
    // return their default. 0.75 is exact in binary, so the float compares equal to the JSON
    // double.
    EXPECT_EQ(prefs.ToJson(), nlohmann::json({{"Volume", 0.75}, {"Best", 12}}));
    EXPECT_TRUE(prefs.HasKey("Subtitles"));
    EXPECT_EQ(prefs.GetInt("Subtitles", 7), 7);
    ASSERT_FALSE(warnings.empty());
    EXPECT_THAT(warnings.back(), HasSubstr("\"Subtitles\""));
    EXPECT_THAT(warnings.back(), HasSubstr("\"bool\""));
    // Changing a known entry makes the following Save a real rewrite, which the unknown content
    // has to survive.
    prefs.SetInt("Best", 13);
    ASSERT_TRUE(prefs.Save());
  }
  const auto saved = nlohmann::json::parse(ReadFile(root / "prefs.json"));
  // The file's own version number and unknown top-level key are written back as read, not reset to
  // version 1.
  EXPECT_EQ(saved["version"], 3);
  EXPECT_EQ(saved["cloud"], nlohmann::json({{"id", "x"}}));
  EXPECT_EQ(saved["entries"]["Subtitles"], nlohmann::json({{"type", "bool"}, {"value", true}, {"since", 2}}));
  EXPECT_EQ(saved["entries"]["Best"]["value"], 13);

  // Setting or deleting such a key replaces it like any other.
  Prefs again = Make(root);
  ASSERT_TRUE(again.Load());
  again.SetString("Subtitles", "on");
  again.DeleteKey("Volume");
  ASSERT_TRUE(again.Save());
  const auto rewritten = nlohmann::json::parse(ReadFile(root / "prefs.json"));
  // The whole object is compared, so the old "since" field must be gone too.
  EXPECT_EQ(rewritten["entries"]["Subtitles"], nlohmann::json({{"type", "string"}, {"value", "on"}}));
  EXPECT_FALSE(rewritten["entries"].contains("Volume"));
}

TEST_F(PrefsTest, AFileThatCannotBeReadIsNeverOverwritten) {
  // Something that is not a file stands where prefs.json should be: it is
  // moved aside and saving goes on normally.
  fs::create_directories(root / "prefs.json" / "old");
  {
    Prefs prefs = Make(root);
    EXPECT_FALSE(prefs.Load());
    // The directory was moved with its contents, not deleted.
    EXPECT_TRUE(fs::is_directory(root / "prefs.json.unreadable" / "old"));
    prefs.SetInt("a", 1);
    EXPECT_TRUE(prefs.Save());
  }
  // When it cannot be moved aside either, nothing is saved over it.
  warnings.clear();
  // The Save above left a regular file here. It is swapped for a new directory while
  // prefs.json.unreadable still holds "old", and a rename onto a non-empty directory fails, so
  // this time moving aside is impossible.
  fs::remove(root / "prefs.json");
  fs::create_directories(root / "prefs.json" / "new");
  Prefs stuck = Make(root);
  EXPECT_FALSE(stuck.Load());
  stuck.SetInt("a", 2);
  // The earlier failed Load is remembered: Save refuses and leaves the directory in place.
  EXPECT_FALSE(stuck.Save());
  EXPECT_TRUE(fs::is_directory(root / "prefs.json" / "new"));
  ASSERT_GE(warnings.size(), 2u);
  EXPECT_THAT(warnings.back(), HasSubstr("not overwritten"));
}

TEST_F(PrefsTest, LoadRemovesTemporariesOfCutOffSaves) {
  WriteFile(root / "prefs.json", R"({"version": 1, "entries": {"a": {"type": "int", "value": 4}}})");
  WriteFile(root / "prefs.json.tmp-Ab12Cd", R"({"version": 1, "entr)");
  WriteFile(root / "prefs.json.tmp-000000", "");
  // Lacks the prefs.json.tmp- prefix, so the cleanup must leave it alone.
  WriteFile(root / "notes.tmp-keep", "not ours");
  Prefs prefs = Make(root);
  ASSERT_TRUE(prefs.Load());
  EXPECT_EQ(prefs.GetInt("a"), 4);
  EXPECT_EQ(Listing(root), (std::set<std::string>{"notes.tmp-keep", "prefs.json"}));
}

// A save killed at any moment leaves the previous or the new file, complete.
TEST_F(PrefsTest, SavesKilledAtRandomMomentsNeverLeaveABrokenFile) {
  constexpr int kKills = 300;
  // The fixed seed repeats the same delays on each run, though where in a save the kill lands
  // still depends on scheduling.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> delayUs(0, 4000);
  const std::string big(20000, 'x');
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Every generation writes a count and a text whose length matches it.
      Prefs prefs(root.string());
      prefs.onWarning = [](const std::string&) {};
      prefs.onInfo = [](const std::string&) {};
      prefs.Load();
      // Continues from the count the last killed child managed to save. There is no end condition;
      // the child leaves this loop only by SIGKILL, so it does not run on into the parent's
      // checks.
      for (int generation = prefs.GetInt("generation");; ++generation) {
        prefs.SetInt("generation", generation + 1);
        // The length is the count modulo 20000, so count 20001 goes with 1 character. A file
        // mixing two generations would show a mismatch.
        prefs.SetString("payload", big.substr(0, (generation + 1) % big.size()));
        prefs.Save();
      }
    }
    ::usleep(static_cast<useconds_t>(delayUs(random)));
    ::kill(child, SIGKILL);
    // Waiting for the child makes sure it is gone before the parent reads the directory.
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!fs::exists(root / "prefs.json")) continue;  // killed before the first save
    Prefs check = Make(root);
    ASSERT_TRUE(check.Load()) << "after kill " << kill;
    const int generation = check.GetInt("generation", -1);
    ASSERT_GE(generation, 1);
    EXPECT_EQ(check.GetString("payload").size(), generation % big.size()) << "after kill " << kill;
  }
  // The children's hooks are silent, so a set-aside file is the trace that one of them met a
  // damaged prefs.json.
  EXPECT_FALSE(fs::exists(root / "prefs.json.corrupt"));
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(PrefsTest, FailedSaveWarnsAndLeavesNoTemporaryFile) {
  // A file where the directory should be: no one, root included, can save there.
  WriteFile(root / "blocked", "");
  // Load is not called, so it is Save that first meets the obstacle. It fails with a warning and
  // the values stay dirty for another try.
  Prefs blocked = Make(root / "blocked");
  blocked.SetInt("a", 1);
  EXPECT_FALSE(blocked.Save());
  EXPECT_TRUE(blocked.dirty());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_THAT(warnings[0], HasSubstr("blocked/prefs.json"));
  // Saved again on the next scene change and on quit: the same failure is said once,
  // and again only after a save got through in between.
  blocked.SetInt("a", 2);
  EXPECT_FALSE(blocked.Save());
  EXPECT_EQ(warnings.size(), 1u);
  // With the file gone, Save can create the directory. That success re-arms the warning, so the
  // next failure is reported as the second one.
  fs::remove(root / "blocked");
  EXPECT_TRUE(blocked.Save());
  fs::remove_all(root / "blocked");
  WriteFile(root / "blocked", "");
  EXPECT_FALSE(blocked.Save());
  EXPECT_EQ(warnings.size(), 2u);

  // The final rename fails: the temporary file must not be left behind.
  warnings.clear();
  const fs::path renameDir = root / "rename";
  // A non-empty directory under the target name lets the temporary file be written but makes the
  // rename over it fail. Load is skipped because it would move the directory aside.
  fs::create_directories(renameDir / "prefs.json" / "inside");
  Prefs renameFails = Make(renameDir);
  renameFails.SetInt("a", 1);
  EXPECT_FALSE(renameFails.Save());
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_EQ(Listing(renameDir), std::set<std::string>{"prefs.json"});
}

TEST_F(PrefsTest, SaveIntoAReadOnlyDirectoryKeepsThePreviousFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  const fs::path readOnly = root / "readonly";
  Prefs first = Make(readOnly);
  first.SetInt("a", 1);
  ASSERT_TRUE(first.Save());
  const std::string before = ReadFile(first.FilePath());
  // Read and execute still allow listing and opening files, but without write permission no new
  // file can be created or renamed here.
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);

  first.SetInt("a", 2);
  EXPECT_FALSE(first.Save());
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_EQ(ReadFile(first.FilePath()), before);
  EXPECT_EQ(Listing(readOnly), std::set<std::string>{"prefs.json"});
}

TEST_F(PrefsTest, WithoutADirectoryEverythingStaysInMemory) {
  Prefs prefs;
  prefs.onWarning = [this](const std::string& m) { warnings.push_back(m); };
  prefs.SetInt("a", 1);
  EXPECT_EQ(prefs.FilePath(), "");
  EXPECT_TRUE(prefs.Save());
  // With no directory, Load succeeds and keeps the values in memory, whereas with one it replaces
  // them.
  EXPECT_TRUE(prefs.Load());
  EXPECT_EQ(prefs.GetInt("a"), 1);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(PrefsTest, WarningsGoToStderrWhenNoHookIsSet) {
  WriteFile(root / "prefs.json", "{");
  // Constructed directly, since Make would install a hook and nothing would reach stderr.
  Prefs prefs(root.string());
  ::testing::internal::CaptureStderr();
  prefs.Load();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, ::testing::StartsWith("[warning] "));
  EXPECT_THAT(err, HasSubstr("prefs.json is corrupt"));
}

}  // namespace

namespace {

TEST_F(PrefsTest, AFolderThatCannotBeUsedIsOneErrorAndPlayGoesOnInMemory) {
  WriteFile(root / "file", "x");
  std::string tooLong = root.string();
  // Adds 30 parts of 201 characters, 6030 in all, beyond Linux's usual path limit of 4096. Each
  // name stays under the 255 limit for one component, so it is the total that is too long.
  for (int i = 0; i < 30; ++i) tooLong += "/" + std::string(200, 'd');
  for (const std::string& dir : {tooLong, (root / "file").string(), (root / "file" / "sub").string()}) {
    SCOPED_TRACE(dir.substr(0, 80));
    std::vector<std::string> errors;
    warnings.clear();
    Prefs prefs = Make(dir);
    // Must be installed before Load, which is where the unusable folder is noticed.
    prefs.onError = [&](const std::string& m) { errors.push_back(m); };
    EXPECT_FALSE(prefs.Load());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("kept in memory only"));
    // From here on the instance acts like one without a directory: Save reports success and writes
    // nothing. This differs from saving without a prior Load, which fails with a warning.
    EXPECT_EQ(prefs.FilePath(), "");
    prefs.SetInt("UnlockLevel2", 1);
    EXPECT_TRUE(prefs.Save());
    EXPECT_EQ(prefs.GetInt("UnlockLevel2"), 1);
    EXPECT_TRUE(warnings.empty()) << warnings[0];
  }
  EXPECT_EQ(ReadFile(root / "file"), "x");
}

TEST_F(PrefsTest, KeysGivenTwiceAreWarnedAndTheLastOneWins) {
  WriteFile(root / "prefs.json", R"({"version": 1, "entries": {
    "Volume": {"type": "float", "value": 0.5},
    "Volume": {"type": "float", "value": 0.25},
    "Name": {"type": "string", "value": "a", "value": "b"}}})");
  Prefs prefs = Make(root);
  EXPECT_TRUE(prefs.Load());
  EXPECT_FLOAT_EQ(prefs.GetFloat("Volume"), 0.25f);
  EXPECT_EQ(prefs.GetString("Name"), "b");
  // One warning per repeated key, in file order: first the entry name, then the field inside an
  // entry. Load still succeeds.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_THAT(warnings[0], HasSubstr("\"Volume\" is given more than once"));
  EXPECT_THAT(warnings[1], HasSubstr("\"value\" is given more than once"));
}

}  // namespace
