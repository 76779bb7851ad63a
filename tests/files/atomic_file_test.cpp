// World file and report are written whole or not at all, and a failure names the file and why;
// a write killed part way leaves no temporary file, and one that a killed process left goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <csignal>
#include <cstdlib>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/report.h"
#include "files/world_file.h"
#include "temp_folder.h"
#include "transform/point_tables.h"

namespace {

namespace fs = std::filesystem;

using Writer = bool (*)(const TransformState&, const char*);
struct WriterCase {
  const char* name;
  // Both writers share this signature, so the same failures can be run through either; false means
  // that nothing was written to the target.
  Writer write;
  const char* headline;
};
const WriterCase kWriters[] = {
    {"world file", writeWorldFile, "World-Datei konnte nicht geschrieben werden!"},
    {"report", writeReport, "Logfile konnte nicht geschrieben werden!"},
};
// The umlaut is one byte, \xE4, not UTF-8. Message texts are compared byte for byte, so the
// expected strings must use the same encoding.
const std::string kOldFileKept = "Eine vorhandene Datei bleibt unver\xE4ndert.";

class FileWrites : public FileTest {
protected:
  // Files in the test's folder other than the ones the test made: left-over temporaries.
  std::vector<std::string> strays(const std::vector<std::string>& made) const {
    // Looks at the folder itself and not into subfolders, so a file left in "real" would not be
    // listed.
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(fs::path(path("")).parent_path())) {
      const std::string name = entry.path().filename().string();
      if (std::find(made.begin(), made.end(), name) == made.end()) found.push_back(name);
    }
    return found;
  }
};

// A state with many pairs, so that the report is long.
void manyPairs(TransformState& state, int count) {
  // Pairs are numbered from 1: row 0 stays unused, and the 10 extra rows leave room past the last
  // index. Just the source and target points are filled, as the tests need the report's length and
  // not a real fit.
  state.pairCount = count;
  for (PointTable* table : {&state.imagePoints, &state.sourcePoints, &state.targetPoints, &state.residuals})
    *table = allocateTable(count + 10);
  for (int k = 1; k <= count; ++k) {
    state.sourcePoints[k] = {10.0 * k, 20.0 * k, 0};
    state.targetPoints[k] = {4512345.0 + k, 5623456.0 + k, 0};
  }
}

TEST_F(FileWrites, AFailedWriteNamesTheFileAndTheReason) {
  write(path("plain"), "a file, not a folder");
  fs::create_directory(path("folder.tfw"));
  struct Target {
    const char* name;
    std::string file;
    // Left empty where the system's answer can differ between machines; the check on the text's
    // length then stands in for an exact comparison.
    std::string reason; // empty: whatever the system says
  };
  // Each row fails for a different cause. "plain" is a file used as a folder, the long name has
  // 304 characters, and /dev/full exists but is not an ordinary file, so it is refused by its type
  // before any question of space.
  const Target targets[] = {
      {"a folder that cannot take the file", "/sys/tarvelin-plan.tfw", ""},
      {"a path through a file", path("plain/plan.tfw"), "Ein Teil des Pfades ist kein Ordner"},
      {"a name over 255 bytes", path((std::string(300, 'n') + ".tfw").c_str()), "Dateiname zu lang"},
      {"a device", "/dev/full", "Keine gew\xF6hnliche Datei"},
      {"a folder", path("folder.tfw"), "Der Name geh\xF6rt zu einem Ordner"},
  };
  for (const WriterCase& writer : kWriters) {
    for (const Target& target : targets) {
      SCOPED_TRACE(std::string(writer.name) + ", " + target.name);
      // Clears the message boxes of the previous round, so the count of one below belongs to this
      // write.
      fakedrawing::reset();
      TransformState state;
      EXPECT_FALSE(writer.write(state, target.file.c_str()));
      ASSERT_EQ(drawing().boxes.size(), 1u);
      const std::string& text = drawing().boxes[0].text;
      const std::string start = std::string(writer.headline) + "\n" + target.file + "\n";
      // rfind with position 0 tests whether the text starts with the headline and the file name.
      EXPECT_EQ(text.rfind(start, 0), 0u) << text;
      if (!target.reason.empty()) {
        EXPECT_EQ(text, start + target.reason + "\n" + kOldFileKept);
      }
      // The text is the start, the reason, a newline and the closing sentence, so this holds when
      // the reason has at least two characters.
      EXPECT_GT(text.size(), start.size() + kOldFileKept.size() + 2) << text; // a reason is given
      EXPECT_EQ(drawing().boxes[0].title, "Tarvelin");
      EXPECT_EQ(drawing().boxes[0].style, 0x10u);
    }
  }
  // Only the two entries made above may remain: a failed write must remove its temporary file.
  EXPECT_EQ(strays({"plain", "folder.tfw"}), std::vector<std::string>{});
}

// A size limit stands in for a full disk: the write fails part way, and the old report, far
// longer than the limit, stays whole.
TEST_F(FileWrites, AWriteCutShortKeepsTheOldFile) {
  for (const WriterCase& writer : kWriters) {
    SCOPED_TRACE(writer.name);
    TransformState state;
    manyPairs(state, 500);
    const std::string target = path("old");
    // The old file is a long report for both writers, so the world file writer also has to leave
    // foreign content alone.
    ASSERT_TRUE(writeReport(state, target.c_str()));
    const std::string before = read(target);
    // A pair takes a line of about 90 characters, so 500 pairs give roughly 45000 bytes, far above
    // the limit of 40.
    ASSERT_GT(before.size(), 20000u);

    // The limit applies to the whole process, and a lowered hard limit cannot normally be raised
    // again, so the write runs in a child and the parent's limit stays as it was.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Smaller than either file: the world file is cut by a limit below its size too.
      const rlimit limit{40, 40};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      fakedrawing::reset();
      // Writing past the limit raises SIGXFSZ, which ends a process by default. The writer has to
      // survive that and return false.
      const bool written = writer.write(state, target.c_str());
      const auto& boxes = fakedrawing::drawing().boxes;
      // The verdict goes back as the exit status, since a failed expectation in the child would
      // not reach the parent. _exit leaves without running the test program's cleanup a second
      // time.
      const bool said = boxes.size() == 1 && boxes[0].text.find("Datei zu gro\xDF") != std::string::npos;
      ::_exit(!written && said ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False if a signal ended the child, for example SIGXFSZ; the exit status below has a meaning
    // only after a normal exit.
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failure was not reported as it should be";
    EXPECT_EQ(read(target), before);
    EXPECT_EQ(strays({"old"}), std::vector<std::string>{});
  }
}

// The writer killed after its first bytes (by the preloaded write fault library) leaves the old
// file and nothing beside it.
TEST_F(FileWrites, AKilledWriteLeavesNoTemporaryFile) {
  for (const char* kind : {"world", "report"}) {
    SCOPED_TRACE(kind);
    const std::string target = path("old");
    write(target, "the old file");
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string command = "WRITE_FAULTS_PATH='" + path("") + "' WRITE_FAULTS_KILL_AFTER=20 LD_PRELOAD='" +
                                WRITE_FAULTS + "' ASAN_OPTIONS='" + (asan ? std::string(asan) + ":" : "") +
                                "verify_asan_link_order=0' '" + WRITE_ONE + "' " + kind + " '" + target + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL)) << status;
    EXPECT_EQ(read(target), "the old file");
    EXPECT_EQ(strays({"old"}), std::vector<std::string>{});
  }
}

// A temporary file that a process killed before its rename left is removed by the next write
// beside it once that process is gone; those of live processes and other files stay.
TEST_F(FileWrites, LeftoversOfKilledProcessesGoAtTheNextWrite) {
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = ".tarvelin-" + std::to_string(gone) + "-0.tmp";
  const std::string live = ".tarvelin-" + std::to_string(::getppid()) + "-3.tmp";
  const std::vector<std::string> others = {live, ".tarvelin-x-0.tmp", "plan.tmp"};
  for (const std::string& name : others) write(path(name.c_str()), "kept");
  write(path(dead.c_str()), "left by a killed write");
  TransformState state;
  ASSERT_TRUE(writeWorldFile(state, path("plan.tfw").c_str()));
  std::vector<std::string> left = strays({"plan.tfw"});
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = others;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
}

TEST_F(FileWrites, ReplacingKeepsPermissionsAndWritesThroughLinks) {
  TransformState state;
  const std::string expected = "TARVELIN 3.0\nBildtransformation\nTransformationstyp: Helmert";
  fs::create_directory(path("real"));

  // Mode 0640 differs from what a new file gets under the common umask 022, which is 0644, so a
  // replacement that forgot the old mode would show.
  write(path("kept.rep"), "old");
  ::chmod(path("kept.rep").c_str(), 0640);
  ASSERT_TRUE(writeReport(state, path("kept.rep").c_str()));
  EXPECT_EQ(read(path("kept.rep")), expected);
  EXPECT_EQ(fs::status(path("kept.rep")).permissions(), fs::perms(0640));

  write(path("real/target.rep"), "old");
  fs::create_symlink("real/target.rep", path("link.rep"));
  // The link's target does not exist yet. Link paths are relative to the folder that holds the
  // link, so the write must create real/new.rep and keep the link.
  fs::create_symlink("real/new.rep", path("dangling.rep"));
  for (const char* link : {"link.rep", "dangling.rep"}) {
    SCOPED_TRACE(link);
    ASSERT_TRUE(writeReport(state, path(link).c_str()));
    EXPECT_TRUE(fs::is_symlink(path(link)));
    EXPECT_EQ(read(path(link)), expected);
  }
  EXPECT_EQ(read(path("real/target.rep")), expected);
  EXPECT_EQ(read(path("real/new.rep")), expected);

  // umask can be read only by setting it, so it is set to 0 and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ASSERT_TRUE(writeReport(state, path("fresh.rep").c_str()));
  // With a umask of 022 this is 0644. A temporary file made with tighter rights must be opened up
  // to that before it takes the final name.
  EXPECT_EQ(fs::status(path("fresh.rep")).permissions(), fs::perms(0666 & ~mask));
  EXPECT_EQ(strays({"real", "kept.rep", "link.rep", "dangling.rep", "fresh.rep"}), std::vector<std::string>{});
  EXPECT_TRUE(drawing().boxes.empty());
}

} // namespace
