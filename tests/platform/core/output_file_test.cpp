// Files the player names on the command line are written only where a file belongs:
// a regular file is replaced whole, a new one is made in a folder that exists, and
// nothing else is touched.

#include "platform/core/output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test an empty folder of its own, so counting its entries shows whether a write left
// something behind.
class OutputFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "output-file-XXXXXX").string();
    // mkdtemp replaces the X characters in place, which is why the template is a writable string
    // and is read back as the folder's name.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(OutputFile, RegularAndNewFilesAreWrittenWholeAndNothingIsLeftBeside) {
  const fs::path old = dir / "old.json";
  // Much longer than the new text, so a write over it without cutting the rest would show when it
  // is read back.
  std::ofstream(old) << std::string(1000, 'o');
  std::string error;
  ASSERT_TRUE(WriteOutputFile(old.string(), "new", error)) << error;
  EXPECT_EQ(Read(old), "new");
  // Empty contents still make a file, of size 0.
  ASSERT_TRUE(WriteOutputFile((dir / "fresh.json").string(), "", error)) << error;
  EXPECT_TRUE(fs::is_regular_file(dir / "fresh.json"));
  EXPECT_EQ(fs::file_size(dir / "fresh.json"), 0u);
  // A private mode such as 0600, usual for temporary files, must not end up on the finished file.
  EXPECT_EQ((fs::status(old).permissions() & fs::perms::others_read), fs::perms::others_read);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 2) << "no temporary is left";
  // A name without a folder is a file in the working folder.
  const fs::path here = fs::current_path();
  // The working folder belongs to the whole process, so it is put back for the tests that follow.
  fs::current_path(dir);
  EXPECT_TRUE(CheckOutputFile("plain.json", error)) << error;
  fs::current_path(here);
}

TEST_F(OutputFile, AnythingButARegularFileOrANewFileIsRefused) {
  const fs::path target = dir / "target.txt";
  std::ofstream(target) << "keep";
  fs::create_symlink(target, dir / "link.json");
  // Opening a pipe for writing blocks while nobody reads it, so a plain open before the refusal
  // would hang here.
  ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  std::ofstream(dir / "file") << "x";
  struct Case {
    std::string path, says;
  } cases[] = {
      {(dir / "link.json").string(), "it is a link"},
      {(dir / "pipe.json").string(), "not a regular file"},
      {"/dev/null", "not a regular file"},
      {(dir / "folder").string(), "it is a folder"},
      {(dir / "folder/").string(), "does not name a file"},
      {"", "does not name a file"},
      {(dir / "missing" / "deeper" / "x.json").string(), "does not exist"},
      {(dir / "file" / "x.json").string(), "cannot write"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(WriteOutputFile(c.path, "data", error)) << c.path;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.path << ": " << error;
  }
  // A refusal must also leave things as they were: the link still a link with its target
  // unchanged, and the missing folders not created.
  EXPECT_EQ(Read(target), "keep");
  EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
  EXPECT_TRUE(fs::is_fifo(dir / "pipe.json"));
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// A disk that fills up mid-write (here: a file size limit) fails the write, keeps the
// old file and leaves no temporary.
TEST_F(OutputFile, AWriteCutShortKeepsTheOldFileAndSaysWhy) {
  const fs::path old = dir / "old.json";
  std::ofstream(old) << "old";
  // The size limit applies to a whole process, so the write runs in a child and the test itself
  // stays unlimited.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal kills the process at the limit; ignored, the write fails with an
    // error that can be reported.
    std::signal(SIGXFSZ, SIG_IGN);
    // 100 bytes against 5000 to write, so the data cannot fit.
    rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    const bool written = WriteOutputFile(old.string(), std::string(5000, 'n'), error);
    // The exit code carries the verdict, since a failed expectation in the child would not reach
    // the parent. _exit skips the exit handlers and buffers copied from the test process.
    _exit(!written && error.find("cannot write " + old.string() + ": File too large") == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Both parts matter: a child killed by a signal has no exit code to trust.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Read(old), "old");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1) << "no temporary is left";
}

}  // namespace
