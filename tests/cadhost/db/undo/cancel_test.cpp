// A command cancelled while it works, in the real cadhost: a cancel is injected at a chosen look
// (the test hook cadhost-cancel-at counts the looks of the commands that follow, one a work
// item), and the drawing must then be saved byte for byte as before the command, "*Cancel*"
// said, and nothing left to undo of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/support/run_cadhost.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

struct Case {
  const char* name;
  const char* fixture; // below the source folder
  const char* setup;   // script lines before the command, which stay done
  const char* command; // script lines of the command
  int look;            // the look that finds the cancel
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string saveAs(const char* name) { return std::string("saveas\n") + name + "\n"; }

class CancelEach : public testing::TestWithParam<Case> {};

TEST_P(CancelEach, PutsTheDrawingBackAndLeavesNoStep) {
  const Case& c = GetParam();
  testsupport::TempFolder folder;
  fs::copy_file(testsupport::sourceDir() / c.fixture, folder / "in.dxf");
  testsupport::writeFile(folder / "qgis.points", "mapX,mapY,pixelX,pixelY,enable\n100,200,10,-20,1\n300,400,30,-40,0\n");
  const std::string script = saveAs("first.dxf") + c.setup + saveAs("before.dxf") + "(cadhost-cancel-at " +
                             std::to_string(c.look) + ")\n" + c.command + saveAs("after.dxf") + "u\n" +
                             saveAs("undone.dxf");
  const auto run = testsupport::runCadhost(folder.path(), {"in.dxf", "--load", testsupport::tarvelinArx()}, script);
  ASSERT_EQ(run.status, 0) << run.errors << run.transcript;
  const std::string& t = run.transcript;
  const std::size_t armed = t.find("(cadhost-cancel-at");
  ASSERT_NE(t.find("*Cancel*\n", armed), std::string::npos) << t;
  const std::string before = readFile(folder / "before.dxf");
  ASSERT_FALSE(before.empty()) << t;
  EXPECT_TRUE(readFile(folder / "after.dxf") == before) << t;
  // U after it takes back what came before the command, not the command.
  EXPECT_TRUE(readFile(folder / "undone.dxf") == readFile(folder / "first.dxf")) << t;
  EXPECT_FALSE(fs::exists(folder / "plot.svg")) << "a cancelled plot writes nothing";
}

constexpr const char* kRich = "tests/fixtures/rich.dxf"; // 51 entities
constexpr const char* kScan = "examples/scan.dxf";
constexpr const char* kCopyAll = "copy\nALL\n\n0,0\n1,0\n";

// The looks come one for each object in each loop, in order: selecting ALL (51), checking the
// objects for COPY (51), making the copies (51 and the records they own); a module command
// adds the entity calls it makes after.
INSTANTIATE_TEST_SUITE_P(
    Commands, CancelEach,
    testing::Values(
        Case{"COPY ALL, among the copies", kRich, "", kCopyAll, 130},
        Case{"ERASE ALL, among the erasures", kRich, "", "erase\nALL\n\n", 80},
        Case{"LIST ALL", kRich, "", "list\nALL\n\n", 80},
        Case{"PLOT", kScan, "", "plot\nplot.svg\n", 10},
        Case{"GCPIMPORT, after the first line", kScan, "", "gcpimport\n#33\nqgis.points\n", 2},
        Case{"tarv-nv ALL, in its selection", kRich, "", "tarv-nv\nALL\n\n", 20},
        Case{"tarv-nv ALL, in the host's copy", kRich, "", "tarv-nv\nALL\n\n", 170},
        Case{"tarv-nv ALL, among the module's own entity calls", kRich, "", "tarv-nv\nALL\n\n", 300},
        Case{"tarv-nv from AutoLISP, in the host's copy", kRich, "", "(tarv-nv (ssget \"_X\"))\n", 120},
        Case{"U of a COPY", kRich, kCopyAll, "u\n", 5},
        Case{"UNDO 2, in the second step", kRich, "copy\nALL\n\n0,0\n1,0\ncopy\n#2A\n\n0,0\n2,0\n", "undo\n2\n", 20},
        Case{"REDO of a COPY", kRich, "copy\nALL\n\n0,0\n1,0\nu\n", "redo\n", 5}));

// PLOT typed transparently at a prompt of LINE: the cancel stops the plot alone, and LINE goes on
// to draw its segment.
TEST(CancelTransparent, StopsThatCommandAlone) {
  testsupport::TempFolder folder;
  fs::copy_file(testsupport::sourceDir() / kScan, folder / "in.dxf");
  const auto run = testsupport::runCadhost(
      folder.path(), {"in.dxf"},
      "(cadhost-cancel-at 3)\nline\n0,0\n'plot\nplot.svg\n7,7\n\n" + saveAs("after.dxf"));
  ASSERT_EQ(run.status, 0) << run.errors << run.transcript;
  EXPECT_NE(run.transcript.find("*Cancel*\nSpecify next point"), std::string::npos) << run.transcript;
  EXPECT_FALSE(fs::exists(folder / "plot.svg"));
  EXPECT_NE(readFile(folder / "after.dxf").find("\n 11\n7.0\n 21\n7.0\n"), std::string::npos) << run.transcript;
}

} // namespace
