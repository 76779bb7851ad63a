// Autosave and recovery: the recovery copy beside a drawing, written while cadhost waits at the
// command prompt, survives a kill -9, is offered at the next start or OPEN, and goes on SAVE
// and QUIT. SAVETIME takes fractions of a minute, so 0.01 (0.6 s) keeps these runs short.
#include "tests/cadhost/app/shell_fixture.h"

#include <chrono>
#include <regex>
#include <thread>

namespace shelltest {
namespace {

using namespace std::chrono_literals;

// Waits until the file exists and holds (or, with holds false, lacks) the text.
bool waitForCopy(const fs::path& copy, const std::string& text, bool holds = true) {
  for (auto waited = 0ms; waited < 20s; waited += 20ms) {
    if (fs::exists(copy) && contains(testsupport::readFile(copy), text) == holds) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// A LINE as the DXF text holds it: its end point's x value.
const std::string kNewLineX = "\n 11\n222.5";

TEST(Autosave, AKilledSessionLosesAtMostSavetimeOfWork) {
  TempFolder folder;
  fs::copy_file(fixture("plan.dxf"), folder / "plan.dxf");
  const std::string original = testsupport::readFile(folder / "plan.dxf");
  const fs::path copy = folder / "plan.recovery.dxf";
  {
    PipedCadhost cadhost(folder, {"plan.dxf"});
    // With SAVETIME 0 nothing is written, however long cadhost waits.
    cadhost.send("setvar\nsavetime\n0\nline\n0,0\n222.5,7\n\n");
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(fs::exists(copy));
    cadhost.send("setvar\nsavetime\n0.01\n");
    ASSERT_TRUE(waitForCopy(copy, kNewLineX)) << cadhost.transcript();
    // A later change reaches the copy too, a SAVETIME later.
    cadhost.send("erase\n#33\n\n");
    ASSERT_TRUE(waitForCopy(copy, "\nCIRCLE\n", false)) << cadhost.transcript();
    cadhost.killHard();
  }
  EXPECT_EQ(testsupport::readFile(folder / "plan.dxf"), original);

  // The next start offers the copy; it holds both changes, and SAVE puts them in the drawing.
  const RunResult run = testsupport::runCadhost(folder.path(), {"plan.dxf"}, "y\nlist\nALL\n\nsave\n",
                                                {"XDG_STATE_HOME=" + folder.path().string()});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(std::regex_search(run.transcript,
                                std::regex("^A recovery copy from [0-2][0-9]:[0-5][0-9] exists\\. Open it instead\\? "
                                           "\\[Yes/No\\] <No>: y\n")))
      << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "from 0,0,0 to 222.5,7,0")) << run.transcript;
  EXPECT_FALSE(contains(run.transcript, "CIRCLE")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "Saved plan.dxf")) << run.transcript;
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_TRUE(contains(testsupport::readFile(folder / "plan.dxf"), kNewLineX));
}

// A link planted under the copy's name beside the drawing is not followed: the copy goes to the
// per-user folder, is offered from there, and the link is left alone.
TEST(Autosave, ALinkUnderTheCopysNameSendsItToTheUserFolder) {
  TempFolder folder;
  fs::copy_file(fixture("plan.dxf"), folder / "plan.dxf");
  fs::create_symlink("elsewhere.dxf", folder / "plan.recovery.dxf");
  const fs::path userFolder = folder / "cadhost/recovery";
  const auto copyForUser = [&]() -> fs::path {
    std::error_code error;
    for (fs::directory_iterator i(userFolder, error), end; !error && i != end; i.increment(error))
      if (i->path().string().ends_with(".recovery.dxf")) return i->path();
    return {};
  };
  {
    PipedCadhost cadhost(folder, {"plan.dxf"});
    cadhost.send("setvar\nsavetime\n0.01\nline\n0,0\n222.5,7\n\n");
    for (auto waited = 0ms; waited < 20s && copyForUser().empty(); waited += 20ms) std::this_thread::sleep_for(20ms);
    ASSERT_FALSE(copyForUser().empty()) << cadhost.transcript();
    ASSERT_TRUE(waitForCopy(copyForUser(), kNewLineX));
    cadhost.killHard();
  }
  EXPECT_FALSE(fs::exists(folder / "elsewhere.dxf"));
  const RunResult run = testsupport::runCadhost(folder.path(), {"plan.dxf"}, "y\nlist\nALL\n\n",
                                                {"XDG_STATE_HOME=" + folder.path().string()});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(contains(run.transcript, "from 0,0,0 to 222.5,7,0")) << run.transcript;
  EXPECT_TRUE(copyForUser().empty());
  EXPECT_TRUE(fs::is_symlink(folder / "plan.recovery.dxf"));
}

// A new drawing's copy lies in the per-user folder until SAVEAS gives the drawing a name.
TEST(Autosave, ANewDrawingsCopyGoesWhenItIsSavedUnderAName) {
  TempFolder folder;
  const fs::path userFolder = folder / "cadhost/recovery";
  PipedCadhost cadhost(folder, {});
  cadhost.send("setvar\nsavetime\n0.01\nline\n0,0\n222.5,7\n\n");
  fs::path copy;
  for (auto waited = 0ms; waited < 20s && copy.empty(); waited += 20ms) {
    std::error_code error;
    for (fs::directory_iterator i(userFolder, error), end; !error && i != end; i.increment(error))
      if (i->path().filename().string().starts_with("new-drawing-")) copy = i->path();
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_FALSE(copy.empty()) << cadhost.transcript();
  ASSERT_TRUE(waitForCopy(copy, kNewLineX));
  cadhost.send("saveas\nnamed.dxf\n");
  EXPECT_EQ(cadhost.closeAndWait(), 0);
  EXPECT_TRUE(contains(cadhost.transcript(), "Saved named.dxf")) << cadhost.transcript();
  EXPECT_FALSE(fs::exists(copy));
}

// A write-protected drawing gets copies that the next copy may replace.
TEST(Autosave, AWriteProtectedDrawingIsCopiedAgainAndAgain) {
  TempFolder folder;
  fs::copy_file(fixture("plan.dxf"), folder / "plan.dxf");
  fs::permissions(folder / "plan.dxf", fs::perms::owner_read | fs::perms::group_read);
  const fs::path copy = folder / "plan.recovery.dxf";
  PipedCadhost cadhost(folder, {"plan.dxf"});
  cadhost.send("setvar\nsavetime\n0.01\nline\n0,0\n222.5,7\n\n");
  ASSERT_TRUE(waitForCopy(copy, kNewLineX)) << cadhost.transcript();
  cadhost.send("erase\n#33\n\n");
  EXPECT_TRUE(waitForCopy(copy, "\nCIRCLE\n", false)) << cadhost.transcript();
  EXPECT_FALSE(contains(cadhost.transcript(), "could not be written")) << cadhost.transcript();
}

// Where neither place can take the copy, the next command line says so, and the work goes on.
TEST(Autosave, ACopyThatCannotBeWrittenIsSaid) {
  TempFolder folder;
  fs::copy_file(fixture("plan.dxf"), folder / "plan.dxf");
  fs::create_directory(folder / "plan.recovery.dxf");
  testsupport::writeFile(folder / "state", "no folder"); // the per-user folder cannot be made below it
  PipedCadhost cadhost(folder, {"plan.dxf"}, {{"XDG_STATE_HOME", (folder / "state").string()}});
  cadhost.send("setvar\nsavetime\n0.01\nline\n0,0\n222.5,7\n\n");
  const std::string said = "The recovery copy could not be written: plan.recovery.dxf: ";
  for (auto waited = 0ms; waited < 20s && !contains(cadhost.transcript(), said); waited += 100ms) {
    cadhost.send("\n"); // each empty line is the next command line
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(contains(cadhost.transcript(), said + "is not a file of this user and is left alone; " +
                                                 (folder / "state").string() + "/cadhost/recovery/plan-"))
      << cadhost.transcript();
  cadhost.send("list\nL\n\n");
  EXPECT_EQ(cadhost.closeAndWait(), 0);
  EXPECT_TRUE(contains(cadhost.transcript(), "from 0,0,0 to 222.5,7,0")) << cadhost.transcript();
  EXPECT_TRUE(fs::is_directory(folder / "plan.recovery.dxf"));
}

// A copy made by hand: the drawing with its TEXT reading "Recovered".
void placeCopy(const TempFolder& folder, const fs::path& copy) {
  std::string text = testsupport::readFile(fixture("plan.dxf"));
  const std::size_t at = text.find("\nLabel\n");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 7, "\nRecovered\n");
  testsupport::writeFile(copy, text);
  fs::copy_file(fixture("plan.dxf"), folder / "plan.dxf", fs::copy_options::overwrite_existing);
}

TEST(Autosave, TheCopyIsOfferedAtStartAndAtOpen) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string script;
    bool recovered; // the drawing shown is the copy, with changes not in its file
  };
  // After each, NEW asks about unsaved changes only for a recovered drawing.
  const Case cases[] = {
      {"yes at start", {"plan.dxf"}, "y\nlist\n#34\n\nnew\nn\n", true},
      {"no at start", {"plan.dxf"}, "n\nlist\n#34\n\nnew\nn\n", false},
      {"Enter is no", {"plan.dxf"}, "\nlist\n#34\n\nnew\nn\n", false},
      {"yes at OPEN", {}, "open\nplan.dxf\nj\nlist\n#34\n\nnew\nn\n", true},
      {"a cancel at OPEN reads the drawing", {}, "open\nplan.dxf\n^C\nlist\n#34\n\nnew\nn\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const fs::path copy = folder / "plan.recovery.dxf";
    placeCopy(folder, copy);
    const RunResult run =
        testsupport::runCadhost(folder.path(), c.args, c.script, {"XDG_STATE_HOME=" + folder.path().string()});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(occurrences(run.transcript, "Open it instead? [Yes/No] <No>: "), 1u) << run.transcript;
    EXPECT_EQ(contains(run.transcript, "text \"Recovered\""), c.recovered) << run.transcript;
    EXPECT_EQ(contains(run.transcript, "text \"Label\""), !c.recovered) << run.transcript;
    EXPECT_EQ(contains(run.transcript, "unsaved changes"), c.recovered) << run.transcript;
    EXPECT_FALSE(fs::exists(copy)); // the run ended normally
    EXPECT_EQ(testsupport::readFile(folder / "plan.dxf"), testsupport::readFile(fixture("plan.dxf")));
  }
}

} // namespace
} // namespace shelltest
