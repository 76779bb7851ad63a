// Saving keeps what the user has: a link stays a link and its target gets the drawing, hard
// links, owner, group and permissions stay, special files and write-protected drawings are not
// replaced, long names can be saved, and no temporary file is left.
#include "tests/shell/shell_fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace shelltest {
namespace {

constexpr const char* kDrawALine = "line\n123.5,0\n0,77.25\n\n";

bool hasTheLine(const fs::path& file) { return contains(testsupport::readFile(file), "123.5"); }

struct stat statOf(const fs::path& file) {
  struct stat info {};
  EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
  return info;
}

// Files whose names start with a dot: what a save left behind.
std::vector<std::string> hiddenFiles(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().front() == '.') found.push_back(entry.path().filename().string());
  return found;
}

RunResult runOn(const TempFolder& folder, const std::string& drawing, const std::string& script) {
  return testsupport::runCadhost(folder.path(), {drawing}, script);
}

TEST(Save, ThroughASymbolicLinkTheTargetIsReplacedAndTheLinkStays) {
  TempFolder folder;
  fs::create_directory(folder / "real");
  fs::copy_file(fixture("plan.dxf"), folder / "real/plan.dxf");
  fs::create_symlink("real/plan.dxf", folder / "step.dxf");
  fs::create_symlink(folder / "step.dxf", folder / "link.dxf"); // a chain, one link absolute
  const RunResult run = runOn(folder, "link.dxf", std::string(kDrawALine) + "save\n");
  ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_TRUE(fs::is_symlink(folder / "link.dxf"));
  EXPECT_TRUE(fs::is_symlink(folder / "step.dxf"));
  EXPECT_TRUE(hasTheLine(folder / "real/plan.dxf"));
  EXPECT_TRUE(hiddenFiles(folder.path()).empty());
  EXPECT_TRUE(hiddenFiles(folder / "real").empty());
}

TEST(Save, HardLinksOwnerGroupAndPermissionsAreKept) {
  TempFolder folder;
  fs::copy_file(fixture("plan.dxf"), folder / "plan.dxf");
  fs::create_hard_link(folder / "plan.dxf", folder / "other.dxf");
  ASSERT_EQ(::chmod((folder / "plan.dxf").c_str(), 0640), 0);
  const bool asRoot = ::geteuid() == 0;
  if (asRoot) {
    ASSERT_EQ(::chown((folder / "plan.dxf").c_str(), 4321, 8765), 0);
  }
  const struct stat before = statOf(folder / "plan.dxf");
  const RunResult run = runOn(folder, "plan.dxf", std::string(kDrawALine) + "save\n");
  ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
  const struct stat after = statOf(folder / "plan.dxf");
  EXPECT_EQ(after.st_ino, before.st_ino) << "still the file that other.dxf names";
  EXPECT_TRUE(hasTheLine(folder / "other.dxf"));
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);

  // A file of its own is replaced by a new one, with the old one's owner, group and permissions.
  fs::remove(folder / "other.dxf");
  const RunResult again = runOn(folder, "plan.dxf", "line\n5,5\n6,6\n\nsave\n");
  ASSERT_EQ(again.status, 0) << again.transcript << again.errors;
  const struct stat replaced = statOf(folder / "plan.dxf");
  EXPECT_EQ(replaced.st_mode & 07777, 0640u);
  EXPECT_EQ(replaced.st_uid, before.st_uid);
  EXPECT_EQ(replaced.st_gid, before.st_gid);
  EXPECT_TRUE(hiddenFiles(folder.path()).empty());
}

// A FIFO, a folder, a device and a write-protected drawing are left as they are; the failed
// save makes the exit status non-zero.
TEST(Save, WhatIsNoDrawingFileOrIsWriteProtectedIsNotReplaced) {
  const struct {
    const char* name;
    bool (*make)(const fs::path&);
    const char* said;
  } cases[] = {
      {"a FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; }, "it is a FIFO, not a regular file"},
      {"a folder", [](const fs::path& p) { return fs::create_directory(p); }, "it is a folder, not a regular file"},
      // The same device as /dev/null, made in the test's own folder.
      {"a device", [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
       "it is a device, not a regular file"},
      {"a write-protected drawing",
       [](const fs::path& p) {
         fs::copy_file(fixture("plan.dxf"), p);
         return ::chmod(p.c_str(), 0444) == 0;
       },
       "it is write-protected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const fs::path target = folder / "target.dxf";
    if (!c.make(target)) {
      ASSERT_STREQ(c.name, "a device") << "only making a device may be refused";
      continue;
    }
    const struct stat before = statOf(target);
    const RunResult run = runOnPlan(folder, std::string(kDrawALine) + "saveas\ntarget.dxf\n");
    EXPECT_NE(run.status, 0) << run.transcript;
    EXPECT_TRUE(contains(run.transcript, std::string("Cannot save the drawing: target.dxf: cannot be saved: ") + c.said))
        << run.transcript;
    const struct stat after = statOf(target);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_mtime, before.st_mtime);
    EXPECT_TRUE(hiddenFiles(folder.path()).empty());
  }
}

TEST(Save, ANameOfTheLongestLengthCanBeSaved) {
  TempFolder folder;
  const std::string name = std::string(250, 'n') + ".dxf";
  const RunResult run = runOnPlan(folder, std::string(kDrawALine) + "saveas\n" + name + "\n");
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_TRUE(hasTheLine(folder / name));
  EXPECT_TRUE(hiddenFiles(folder.path()).empty());
}

// What a killed save left beside the drawing goes at its next save; a temporary file that
// another save holds, and those of other drawings, stay.
TEST(Save, LeftoversOfAKilledSaveOfTheDrawingAreRemoved) {
  TempFolder folder;
  for (const char* name : {".plan.dxf.~Ab3dE9", ".plan.dxf.~zzzzzz", ".plan.dxf.~Held01", ".other.dxf.~Ab3dE9",
                           ".plan.dxf.~notes"})
    testsupport::writeFile(folder / name, "partial drawing");
  const int held = ::open((folder / ".plan.dxf.~Held01").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const RunResult run = runOnPlan(folder, std::string(kDrawALine) + "save\n");
  ::close(held);
  ASSERT_EQ(run.status, 0) << run.transcript;
  std::vector<std::string> left = hiddenFiles(folder.path());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".other.dxf.~Ab3dE9", ".plan.dxf.~Held01", ".plan.dxf.~notes"}));
  EXPECT_TRUE(hasTheLine(folder / "plan.dxf"));
}

// Saves of a large drawing killed at various moments leave the drawing whole, and the next save
// leaves no temporary file behind.
TEST(Save, KilledSavesLeaveTheDrawingWholeAndNoTemporaryFileAfterTheNext) {
  TempFolder folder;
  std::string drawing = testsupport::readFile(testsupport::sourceDir() / "tests/fixtures/r12.dxf");
  const std::string entities = "ENTITIES\n";
  std::string lines;
  for (int i = 0; i < 200000; ++i) lines += "  0\nLINE\n  8\nLines\n 10\n1.0\n 20\n2.0\n 30\n0.0\n 11\n3.0\n 21\n4.0\n 31\n0.0\n";
  drawing.insert(drawing.find(entities) + entities.size(), lines);
  testsupport::writeFile(folder / "big.dxf", drawing);
  std::string saves;
  for (int i = 0; i < 50; ++i) saves += "save\n";
  testsupport::writeFile(folder / "saves.scr", saves);
  for (const char* after : {"0.05", "0.1", "0.15", "0.2", "0.3", "0.45"}) {
    const std::string command = "cd '" + folder.path().string() + "' && timeout -s KILL " + after + " " +
                                testsupport::cadhostExe() + " big.dxf --script saves.scr > /dev/null 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0) << "killed after " << after << " s";
    EXPECT_EQ(testsupport::readFile(folder / "big.dxf").size(), drawing.size()) << "killed after " << after << " s";
  }
  const RunResult run = testsupport::runCadhost(folder.path(), {"big.dxf"}, "save\n");
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_TRUE(hiddenFiles(folder.path()).empty());
  EXPECT_EQ(testsupport::readFile(folder / "big.dxf"), drawing);
}

} // namespace
} // namespace shelltest
