// Saving keeps what the user has: a link stays a link and its target gets the drawing, hard
// links, owner, group and permissions stay, special files and write-protected drawings are not
// replaced, long names can be saved, and no temporary file is left. A save killed or failing at
// a chosen write (the preloaded write fault library) leaves the drawing whole or its whole new
// form beside it; SAVEAS asks before it replaces another drawing; a drawing too large to be
// opened again is not written.
#include "tests/cadhost/app/shell_fixture.h"
#include "tests/support/terminal.h"

#include <cerrno>
#include <csignal>
#include <cstring>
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

// The drawing as a save without faults writes it, after the same script.
std::string savedWithoutFaults(const std::string& script) {
  TempFolder folder;
  const RunResult run = runOnPlan(folder, script + "save\n");
  EXPECT_EQ(run.status, 0) << run.transcript;
  return testsupport::readFile(folder / "plan.dxf");
}

// A save of a drawing with another hard link, killed while the new drawing is copied over it
// (or before), leaves the old drawing whole or the whole new one under a name that the next
// OPEN offers; taking it and saving mends the drawing for both its names.
TEST(Save, AKilledSaveOfAHardLinkedDrawingLeavesTheWholeNewDrawingForTheNextOpen) {
  const std::string edited = savedWithoutFaults(kDrawALine);
  const std::string old = testsupport::readFile(fixture("plan.dxf"));
  const struct {
    const char* where;
    std::string writesTo; // in the folder; "#": the unnamed file the new drawing is written to first
    std::size_t killAfter;
    bool copyLeft;
  } cases[] = {
      {"while the new drawing is written", "#", 4000, false},
      {"before the copy over the drawing", "plan.dxf", 0, true},
      {"in the middle of the copy", "plan.dxf", 6000, true},
      {"at the last byte of the copy", "plan.dxf", edited.size() - 1, true},
  };
  for (const auto& c : cases) {
    for (const bool take : {true, false}) {
      SCOPED_TRACE(std::string(c.where) + (take ? ", the copy taken" : ", the copy declined"));
      TempFolder folder;
      fs::copy_file(fixture("plan.dxf"), folder / "plan.dxf");
      fs::create_hard_link(folder / "plan.dxf", folder / "other.dxf");
      const RunResult killed = testsupport::runCadhost(
          folder.path(), {"plan.dxf"}, std::string(kDrawALine) + "save\n",
          testsupport::writeFaults({"WRITE_FAULTS_PATH=" + (folder / c.writesTo).string(),
                                    "WRITE_FAULTS_KILL_AFTER=" + std::to_string(c.killAfter)}));
      ASSERT_EQ(killed.status, 128 + SIGKILL) << killed.transcript;
      const fs::path copy = folder / ".plan.dxf.~saved";
      ASSERT_EQ(fs::exists(copy), c.copyLeft);
      if (!c.copyLeft) {
        EXPECT_EQ(testsupport::readFile(folder / "plan.dxf"), old);
        break;
      }
      EXPECT_EQ(testsupport::readFile(copy), edited);
      EXPECT_EQ(testsupport::readFile(folder / "plan.dxf").substr(0, c.killAfter), edited.substr(0, c.killAfter));

      const std::string mixed = testsupport::readFile(folder / "plan.dxf");
      if (take) {
        // Started on the drawing, cadhost says where the whole one is.
        const RunResult started = testsupport::runCadhost(folder.path(), {"plan.dxf"}, "");
        EXPECT_TRUE(contains(started.transcript, "A save of plan.dxf was interrupted; the whole drawing it was saving "
                                                 "is in .plan.dxf.~saved. OPEN plan.dxf offers it.\n"))
            << started.transcript;
      }
      const RunResult next = testsupport::runCadhost(folder.path(), {},
                                                     take ? "open\nplan.dxf\nyes\nsave\n" : "open\nplan.dxf\nno\n");
      ASSERT_EQ(next.status, 0) << next.transcript << next.errors;
      EXPECT_TRUE(contains(next.transcript, "A save of plan.dxf was interrupted; the whole drawing it was saving is "
                                            "in .plan.dxf.~saved. Open that instead? [Yes/No] <No>: "))
          << next.transcript;
      if (take) {
        EXPECT_EQ(testsupport::readFile(folder / "plan.dxf"), edited);
        EXPECT_EQ(testsupport::readFile(folder / "other.dxf"), edited);
        EXPECT_FALSE(fs::exists(copy));
      } else {
        // Nothing is lost: the whole drawing waits for the next OPEN.
        EXPECT_EQ(testsupport::readFile(folder / "plan.dxf"), mixed);
        EXPECT_EQ(testsupport::readFile(copy), edited);
      }
    }
  }
}

// A folder that cannot be flushed after the rename: network and FUSE file systems say EINVAL
// or ENOTSUP, and the save stands; a real I/O error is a failed save as before.
TEST(Save, AFolderWithoutFlushIsNoFailedSave) {
  const struct {
    int error;
    bool saved;
  } cases[] = {{EINVAL, true}, {ENOTSUP, true}, {EIO, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::strerror(c.error));
    TempFolder folder;
    const RunResult run = runOnPlan(folder, std::string(kDrawALine) + "save\n", {},
                                    testsupport::writeFaults({"WRITE_FAULTS_FOLDER_FSYNC_ERRNO=" + std::to_string(c.error)}));
    EXPECT_EQ(run.status, c.saved ? 0 : 1) << run.transcript;
    EXPECT_EQ(contains(run.transcript, "Saved plan.dxf"), c.saved) << run.transcript;
    if (!c.saved) {
      EXPECT_TRUE(contains(run.transcript, std::string("plan.dxf: cannot be saved: ") + std::strerror(EIO)))
          << run.transcript;
    }
    EXPECT_TRUE(hasTheLine(folder / "plan.dxf"));
    EXPECT_TRUE(hiddenFiles(folder.path()).empty());
  }
}

// With the limit on tags lowered (as a test may), a drawing above it is neither opened nor
// written, and both messages name the limit.
TEST(Save, ADrawingTooLargeToOpenAgainIsNotWritten) {
  const std::string text = testsupport::readFile(fixture("plan.dxf"));
  const std::size_t tags = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) / 2;
  const std::string most = "CADHOST_MOST_TAGS=" + std::to_string(tags + 2);
  TempFolder folder;
  const RunResult run = runOnPlan(folder, std::string(kDrawALine) + "save\n", {}, {most});
  EXPECT_EQ(run.status, 1) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "plan.dxf: cannot be saved: the drawing holds more than " +
                                           std::to_string(tags + 2) + " tags, the most cadhost can open"))
      << run.transcript;
  EXPECT_EQ(testsupport::readFile(folder / "plan.dxf"), text);
  EXPECT_TRUE(hiddenFiles(folder.path()).empty());

  const RunResult open = runOnPlan(folder, "", {}, {"CADHOST_MOST_TAGS=" + std::to_string(tags - 1)});
  EXPECT_EQ(open.status, 1);
  EXPECT_TRUE(contains(open.errors, "the drawing holds more than " + std::to_string(tags - 1) +
                                        " tags, the most cadhost can open"))
      << open.errors;
}

// A drawing above the old 2000 MiB limit is read as far as memory allows: with too little, the
// message says so and the size. (AddressSanitizer reserves more address space than any limit.)
TEST(Save, ALargeDrawingIsReadAsFarAsMemoryAllows) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address space limit cannot hold under AddressSanitizer";
#endif
  TempFolder folder;
  const std::uintmax_t size = 2100ull << 20;
  testsupport::writeFile(folder / "large.dxf", "  0\nSECTION\n");
  fs::resize_file(folder / "large.dxf", size); // sparse: no disk space is taken
  const std::string command = "cd '" + folder.path().string() + "' && ulimit -v 1048576 && '" +
                              testsupport::cadhostExe() + "' large.dxf < /dev/null > out.txt 2> err.txt";
  EXPECT_NE(std::system(command.c_str()), 0);
  const std::string errors = testsupport::readFile(folder / "err.txt");
  EXPECT_TRUE(contains(errors, "large.dxf: cannot be read: there is not enough memory for a drawing of " +
                                   std::to_string(size) + " bytes"))
      << errors;
}

// SAVEAS over another drawing asks, and the next line of the script answers; the drawing's own
// file and a new name are saved at once, and --save-as replaces what it names.
TEST(Save, SaveAsAsksBeforeItReplacesAnotherDrawing) {
  const std::string question = "other.dxf already exists. Replace it? [Yes/No] <No>: ";
  const struct {
    const char* name;
    const char* script;
    bool asked;
    bool replaced;
  } cases[] = {
      {"yes", "saveas\nother.dxf\nyes\n", true, true},
      {"no", "saveas\nother.dxf\nno\n", true, false},
      {"Enter", "saveas\nother.dxf\n\n", true, false},
      {"no answer", "saveas\nother.dxf\n", true, false},
      {"the drawing's own file", "saveas\nplan.dxf\n", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    testsupport::writeFile(folder / "other.dxf", "another drawing");
    const RunResult run = runOnPlan(folder, std::string(kDrawALine) + c.script);
    EXPECT_EQ(run.status, 0) << run.transcript;
    EXPECT_EQ(contains(run.transcript, question), c.asked) << run.transcript;
    EXPECT_EQ(hasTheLine(folder / "other.dxf"), c.replaced);
    if (c.asked && !c.replaced) {
      EXPECT_EQ(testsupport::readFile(folder / "other.dxf"), "another drawing");
      EXPECT_TRUE(contains(run.transcript, "The drawing was not saved.")) << run.transcript;
    }
    if (!c.asked) {
      EXPECT_TRUE(hasTheLine(folder / "plan.dxf"));
    }
  }
  {
    // At a terminal alike.
    TempFolder folder;
    fs::copy_file(fixture("plan.dxf"), folder / "plan.dxf");
    testsupport::writeFile(folder / "other.dxf", "another drawing");
    testsupport::Terminal terminal(folder.path(), {"plan.dxf"});
    ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
    terminal.typeLine("saveas");
    ASSERT_TRUE(terminal.waitFor("File name <plan.dxf>: ")) << terminal.screen();
    terminal.typeLine("other.dxf");
    ASSERT_TRUE(terminal.waitFor(question)) << terminal.screen();
    terminal.typeLine("y");
    ASSERT_TRUE(terminal.waitFor("Saved other.dxf")) << terminal.screen();
    terminal.typeLine("quit");
    EXPECT_EQ(terminal.waitForExit(), 0);
    EXPECT_EQ(testsupport::readFile(folder / "other.dxf"), testsupport::readFile(folder / "plan.dxf"));
  }
  TempFolder folder;
  testsupport::writeFile(folder / "other.dxf", "another drawing");
  const RunResult run = runOnPlan(folder, kDrawALine, {"--save-as", "other.dxf"});
  EXPECT_EQ(run.status, 0) << run.transcript;
  EXPECT_FALSE(contains(run.transcript, "already exists")) << run.transcript;
  EXPECT_TRUE(hasTheLine(folder / "other.dxf"));
}

} // namespace
} // namespace shelltest
