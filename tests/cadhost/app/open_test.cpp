// OPEN and NEW: the session's drawing is replaced, modules hear of the new drawing, and a
// drawing that cannot be read or unsaved changes the user keeps leave the current one alone.
#include "tests/cadhost/app/shell_fixture.h"

namespace shelltest {
namespace {

const std::string kSample = (testsupport::sourceDir() / "examples/sample.dxf").string();

// Setting an AutoLISP variable does not change the drawing, so OPEN and NEW ask nothing about
// unsaved changes here and the next script line is read as the file name or the next command.
TEST(OpenAndNew, ModulesAndAutoLispStartAfreshForTheNewDrawing) {
  const struct {
    const char* name;
    const char* switchTo;
    // Also marks where the transcript is cut, so that output from before the switch cannot satisfy
    // or spoil the checks.
    const char* said;
    bool sampleOpen; // the sample's text is listed afterwards
  } cases[] = {
      {"OPEN", "open\nsample.dxf\n", "Opened sample.dxf\n", true},
      {"NEW", "new\n", "New drawing.\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    fs::copy_file(kSample, folder / "sample.dxf");
    // The module's function is called both from AutoLISP and as a command, because the two are
    // registered separately and each must work in the new drawing.
    const std::string script = std::string("(setq a 5)\n") + c.switchTo +
                               "(princ a)\n(tarv-nv (ssget \"_X\"))\ntarv-nv\nall\n\nlist\nall\n\n";
    const RunResult run = runOnPlan(folder, script, {"--load", testsupport::tarvelinArx()});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::size_t switched = run.transcript.find(c.said);
    ASSERT_NE(switched, std::string::npos) << run.transcript;
    const std::string after = run.transcript.substr(switched);
    EXPECT_TRUE(contains(after, "Command: (princ a)\nnil")) << "AutoLISP variables go with the drawing\n" << after;
    EXPECT_TRUE(contains(after, "Command: (tarv-nv (ssget \"_X\"))\n")) << after;
    EXPECT_FALSE(contains(after, "; error:")) << "message 3 defines the module's AutoLISP functions again\n" << after;
    EXPECT_TRUE(contains(after, "Command: tarv-nv\n\nIn den Vordergrund setzen\n")) << after;
    // The sample's text must be listed after OPEN and must be missing after NEW, which starts
    // without it.
    EXPECT_EQ(contains(after, "text \"Lageplan\""), c.sampleOpen) << after;
    EXPECT_FALSE(contains(after, "handle 3A")) << "nothing of plan.dxf is left\n" << after;
    EXPECT_TRUE(run.errors.empty()) << run.errors;
  }
}

// Every script first draws a line from 7,7 to 8,9, so the drawing has unsaved changes and OPEN and
// NEW ask before going on. That is why the scripts answer j before the file name. Even after that
// j, a file that cannot be read must leave the old drawing in place, with its line.
TEST(OpenAndNew, CurrentDrawingStaysWhenTheNewOneCannotBeOpenedOrChangesAreKept) {
  const struct {
    const char* name;
    const char* script;
    const char* said;
    bool lineKept; // the line drawn first is in the drawing saved at the end
  } cases[] = {
      {"unreadable drawing", "open\nj\nbad.dxf\n", "Cannot open the drawing: bad.dxf, line 1", true},
      {"missing drawing", "open\nj\nmissing.dxf\n", "Cannot open the drawing: missing.dxf", true},
      {"no file name", "open\nj\n\n", "No file name given", true},
      {"changes kept by n", "open\nn\n", "Discard them? [j/n] <n>: n\nThe drawing stays open.", true},
      {"changes kept by Enter", "new\n\n", "Discard them? [j/n] <n>: \nThe drawing stays open.", true},
      {"question cancelled", "open\n^C\n", "*Cancel*", true},
      {"not at a prompt of another command", "line\n3,3\n'new\n\n",
       "NEW cannot be used transparently: type it at the command prompt.", true},
      {"changes discarded by j", "new\nmaybe\nj\n", "Please answer j (yes) or n (no).", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    testsupport::writeFile(folder / "bad.dxf", "junk\n");
    const std::string script = std::string("line\n7,7\n8,9\n\n") + c.script;
    const RunResult run = runOnPlan(folder, script, {"--save-as", "out.dxf"});
    // A drawing that cannot be opened is reported in the transcript but does not make the exit
    // status 1.
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(contains(run.transcript, c.said)) << run.transcript;
    const std::string saved = testsupport::readFile(folder / "out.dxf");
    // Group codes 11 and 21 are the x and y of a line's end point in DXF, so this finds the line
    // ending at 8,9. The line and the image of plan.dxf must be kept together or go together: one
    // without the other would mean a drawing only partly replaced.
    EXPECT_EQ(contains(saved, " 11\n8.0\n 21\n9.0\n"), c.lineKept) << saved.size();
    EXPECT_EQ(contains(saved, "luftbild.tif"), c.lineKept) << "plan.dxf's image";
    EXPECT_EQ(testsupport::readFile(folder / "bad.dxf"), "junk\n");
  }
}

} // namespace
} // namespace shelltest
