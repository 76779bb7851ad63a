// Every kind of command undone and done again in the real cadhost: the save after U equals the
// save before the command, the save after REDO the save after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/run_cadhost.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

// One command to undo and redo. Its lines must end with a line break and leave no prompt open,
// because the test puts a SAVEAS directly behind them.
struct Case {
  const char* name;
  const char* fixture; // below the source folder
  const char* command; // script lines of the command
};

// Shows a failed case by its name, as the suite gives its tests no names of their own.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Two control points for GCPIMPORT, the first with enable 1 and the second with 0.
constexpr const char* kPoints = "mapX,mapY,pixelX,pixelY,enable\n100,200,10,-20,1\n300,400,30,-40,0\n";

// Fills an empty folder: the fixture becomes in.dxf whatever its own name, so that one run line
// serves every case. Call it once for each folder, since copy_file throws when the target is
// already there.
fs::path copyFixture(const testsupport::TempFolder& folder, const char* fixture) {
  const fs::path from = testsupport::sourceDir() / fixture;
  fs::copy_file(from, folder / "in.dxf");
  // The rasters and world files that lie beside it.
  for (const auto& entry : fs::directory_iterator(from.parent_path()))
    if (entry.path().extension() == ".tif") fs::copy_file(entry.path(), folder / entry.path().filename().string());
  // Written for every case, though only GCPIMPORT names it in its script.
  testsupport::writeFile(folder / "qgis.points", kPoints);
  return folder / "in.dxf";
}

// Loads the module in every run, also for the host's own commands, so that all cases are undone
// under the same conditions.
testsupport::RunResult runScript(const testsupport::TempFolder& folder, const std::string& script) {
  return testsupport::runCadhost(folder.path(), {"in.dxf", "--load", testsupport::tarvelinArx()}, script);
}

// The name is relative, and the tests read the save from the scratch folder.
std::string saveAs(const char* name) { return std::string("saveas\n") + name + "\n"; }

class UndoEach : public testing::TestWithParam<Case> {};

// Four saves from one run are compared in pairs: before with undone, done with redone.
TEST_P(UndoEach, PutsBackTheDrawingByteForByte) {
  const Case& c = GetParam();
  testsupport::TempFolder folder;
  copyFixture(folder, c.fixture);
  // A SAVEAS stands between the command and U, and between U and REDO. The test therefore also
  // needs that saving makes no step of its own and does not drop what REDO could give back.
  const auto run = runScript(folder, saveAs("before.dxf") + c.command + saveAs("done.dxf") + "u\n" +
                                         saveAs("undone.dxf") + "redo\n" + saveAs("redone.dxf"));
  ASSERT_EQ(run.status, 0) << run.errors << run.transcript;
  const std::string before = readFile(folder / "before.dxf");
  const std::string done = readFile(folder / "done.dxf");
  // These two guard the comparisons below: two empty texts would be equal, and after a command
  // that changed nothing U would seem to work without doing anything.
  ASSERT_FALSE(before.empty()) << run.transcript;
  ASSERT_NE(done, before) << "the command changed nothing\n" << run.transcript;
  // Compared inside EXPECT_TRUE so that a failure prints the transcript and not two whole
  // drawings.
  EXPECT_TRUE(readFile(folder / "undone.dxf") == before) << run.transcript;
  EXPECT_TRUE(readFile(folder / "redone.dxf") == done) << run.transcript;
  EXPECT_NE(run.transcript.find(" undone.\n"), std::string::npos) << run.transcript;
}

constexpr const char* kScan = "examples/scan.dxf";
constexpr const char* kFit = "tests/ui/fixtures/fit.dxf";

// The u inside the LINE case answers LINE's own prompt and takes back one segment; the U the test
// adds must then take back the whole command. In the same way one U must undo all that a dialog
// case or a LAYER with two options did.
INSTANTIATE_TEST_SUITE_P(
    Commands, UndoEach,
    testing::Values(
        Case{"COPY ALL moved", "tests/fixtures/rich.dxf", "copy\nALL\n\n0,0\n3,4,5\n"},
        Case{"COPY in place", "tests/fixtures/edit_links.dxf", "copy\nALL\n\n0,0\n0,0\n"},
        Case{"COPY in a drawing without handles", "tests/fixtures/edit_r12.dxf", "copy\nALL\n\n0,0\n1,1\n"},
        Case{"ERASE of group members", "tests/fixtures/edit_links.dxf", "erase\n#31\n#32\n\n"},
        Case{"ERASE of sorted lines", "tests/fixtures/edit_sortents.dxf", "erase\n#2F\n#31\n\n"},
        Case{"ERASE ALL", "tests/fixtures/edit_images.dxf", "erase\nALL\n\n"},
        Case{"LINE with a segment taken back", "tests/fixtures/r2018.dxf", "line\n0,0\n1,1\n2,0\nu\n5,5\n\n"},
        Case{"tarv-nv ALL", "tests/fixtures/rich.dxf", "tarv-nv\nALL\n\n"},
        Case{"tarv-nv from AutoLISP", "tests/fixtures/rich.dxf", "(tarv-nv (ssget \"_X\"))\n"},
        Case{"tarv-nv ALL on R12", "tests/fixtures/r12.dxf", "tarv-nv\nALL\n\n"},
        Case{"tarv-nh with a sort table", "tests/fixtures/edit_sortents.dxf", "tarv-nh\n#2F\n\n\n"},
        Case{"tarv-shear", kScan, "tarv-shear\n#33\n100,10\n-10,100\n"},
        Case{"Durchführen, lines followed", kFit,
             "tarv\nclick 1011\n#32\nclick 1012\n#34\n#35\n#36\n#37\n\nclick 1021\nclick 1\n"},
        Case{"Durchführen, lines erased and labels", kFit,
             "tarv\nclick 1011\n#32\nclick 1012\n#34\n#35\n#36\n#37\n\nclick 1023\nclick 1019\nclick 1\n"},
        Case{"IMAGEATTACH", kScan, "imageattach\nscan.tif\n10,20\n2\n0\n"},
        Case{"LAYER made and frozen", kScan, "layer\nmake\nPAIRS\nfreeze\n0\n\n"},
        Case{"CHPROP onto a layer", kScan, "chprop\nALL\n\nlayer\nDefpoints\ncolor\n3\n\n"},
        Case{"GCPIMPORT", kScan, "gcpimport\n#33\nqgis.points\n"}));

// The history across commands: its limit, REDO lost at the next change, a cancelled command
// that leaves nothing to undo, OPEN and NEW that start afresh.
TEST(UndoHistory, KeepsItsLimitAndItsOrder) {
  testsupport::TempFolder folder;
  copyFixture(folder, "tests/fixtures/r2018.dxf");
  // With a limit of 2, three lines are drawn and three undos asked for: the second and third line
  // go, the first stays, as in one.dxf. The redo brings one line back and leaves one waiting,
  // until the new line to 4,0 drops it. The ERASE cancelled between them changes nothing.
  const auto run = runScript(folder, "setvar\nUNDOLIMIT\n2\n" "line\n0,0\n1,0\n\n" + saveAs("one.dxf") +
                                         "line\n0,0\n2,0\n\nline\n0,0\n3,0\n\nundo\n3\n" + saveAs("limited.dxf") +
                                         "redo\nerase\n^C\nline\n0,0\n4,0\n\nredo\n");
  ASSERT_EQ(run.status, 0) << run.errors << run.transcript;
  EXPECT_TRUE(readFile(folder / "limited.dxf") == readFile(folder / "one.dxf")) << run.transcript;
  const std::string& t = run.transcript;
  // Searching starts at the answered prompt, so that earlier output cannot match.
  const std::size_t undo = t.find("Enter the number of commands to undo <1>: 3");
  ASSERT_NE(undo, std::string::npos) << t;
  // The prompt must follow directly after the second report, which shows that the undo stopped at
  // two.
  EXPECT_EQ(t.find("LINE undone.\nLINE undone.\nCommand: ", undo) != std::string::npos, true) << t;
  EXPECT_EQ(t.find("LINE undone.\nLINE undone.\nLINE undone.", undo), std::string::npos) << t;
  // After a change REDO has nothing left.
  EXPECT_NE(t.find("Nothing to redo.", t.find("4,0")), std::string::npos) << t;
}

TEST(UndoHistory, ACancelledCommandIsNoStep) {
  testsupport::TempFolder folder;
  copyFixture(folder, "tests/fixtures/rich.dxf");
  // COPY is completed, then ERASE and tarv-nv are each cancelled at a prompt. The single u must
  // pass over both and take back the COPY; had either left a step, undone.dxf would still hold the
  // copies.
  const auto run = runScript(folder, saveAs("before.dxf") + "copy\nALL\n\n0,0\n1,0\nerase\nALL\n^C\n"
                                         "tarv-nv\n^C\nu\n" + saveAs("undone.dxf") + "new\nu\n");
  ASSERT_EQ(run.status, 0) << run.errors << run.transcript;
  EXPECT_TRUE(readFile(folder / "undone.dxf") == readFile(folder / "before.dxf")) << run.transcript;
  EXPECT_NE(run.transcript.find("COPY undone."), std::string::npos) << run.transcript;
  // NEW starts a history of its own.
  EXPECT_NE(run.transcript.find("Nothing to undo.", run.transcript.find("new")), std::string::npos)
      << run.transcript;
}

} // namespace
