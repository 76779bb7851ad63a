#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_cadhost.h"
#include "tests/support/terminal.h"

namespace {

using namespace std::chrono_literals;
using testsupport::TempFolder;
using testsupport::Terminal;

// cadhost running on the slave side of a pseudo-terminal.

TEST(Terminal, PersonTypesCommandsAndAnswersPrompts) {
  TempFolder folder;
  const auto out = folder / "out.dxf";
  Terminal terminal(folder.path(), {(testsupport::sourceDir() / "examples/sample.dxf").string(),
                                           "--save-as", out.string()});
  ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
  terminal.type("line\r");
  ASSERT_TRUE(terminal.waitFor("first point: ")) << terminal.screen();
  terminal.type("0,0\r");
  ASSERT_TRUE(terminal.waitFor("next point")) << terminal.screen();
  terminal.type("123.5,45\r");
  ASSERT_TRUE(terminal.waitFor("next point")) << terminal.screen();
  terminal.type("\r");
  ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();

  // A real Ctrl+C cancels a prompt and does not end the program.
  terminal.type("erase\r");
  ASSERT_TRUE(terminal.waitFor("Select objects: ")) << terminal.screen();
  terminal.type("\x03");
  ASSERT_TRUE(terminal.waitFor("*Cancel*")) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();

  terminal.type("list\r");
  ASSERT_TRUE(terminal.waitFor("Select objects: ")) << terminal.screen();
  terminal.type("L\r");
  ASSERT_TRUE(terminal.waitFor("Select objects: ")) << terminal.screen();
  terminal.type("\r");
  ASSERT_TRUE(terminal.waitFor("123.5,45")) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
  terminal.type("quit\r");
  EXPECT_EQ(terminal.waitForExit(), 0) << terminal.screen();
  EXPECT_NE(testsupport::readFile(out).find("123.5"), std::string::npos);
}

// Keys typed before a dialog has switched the terminal to reading keys are kept for it, and a
// line typed before it has switched back is kept for the next prompt.
TEST(Terminal, KeysTypedAheadOfADialogReachIt) {
  TempFolder folder;
  Terminal terminal(folder.path(), {"--load", testsupport::tarvelinArx()});
  ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
  terminal.type("tarv-about\r\x1b"); // Escape right behind the command: it closes the dialog
  ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
  // And the other way: a line typed while the dialog still reads keys goes to the next prompt.
  terminal.type("tarv-about\r");
  ASSERT_TRUE(terminal.waitFor("focused")) << terminal.screen();
  terminal.type("\rcommands\r");
  ASSERT_TRUE(terminal.waitFor("Group Tarvelin:")) << terminal.screen();
  terminal.type("quit\r");
  EXPECT_EQ(terminal.waitForExit(), 0) << terminal.screen();
}

// A fault caught while a module's dialog reads keys gives the terminal back its line mode.
TEST(Terminal, FaultInsideADialogLeavesTheTerminalReadingLines) {
  TempFolder folder;
  // What the dialog's frames owned is lost, as a fault skips their destructors.
  Terminal terminal(folder.path(), {"--load", testsupport::tarvelinArx()}, {{{"ASAN_OPTIONS", "detect_leaks=0"}}});
  ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
  terminal.type("(cadhost-arm-fault \"access@input\")\r");
  ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
  terminal.type("(tarv)\r");
  ASSERT_TRUE(terminal.waitFor("Fehlercode [C0000005]")) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor("Press Enter for OK: ")) << terminal.screen();
  terminal.type("\r");
  ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
  terminal.type("commands\r");
  ASSERT_TRUE(terminal.waitFor("commands")) << "typed text is echoed again\n" << terminal.screen();
  ASSERT_TRUE(terminal.waitFor("Group Tarvelin:")) << terminal.screen();
  terminal.type("quit\r");
  EXPECT_EQ(terminal.waitForExit(), 0) << terminal.screen();
}

// Escape at every kind of prompt cancels it at once, as Ctrl+C does, and leaves nothing behind:
// the next command reads its own name, and no control character reaches a file name.
TEST(Terminal, EscapeCancelsEveryKindOfPrompt) {
  struct Step {
    const char* type;   // typed as it is
    const char* shown;  // then waited for
    bool key = false;   // typed once a dialog reads keys
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"a point prompt", {{"line\r", "first point: "}, {"\x1b", "*Cancel*"}}},
      {"an object selection", {{"erase\r", "Select objects: "}, {"\x1b", "*Cancel*"}}},
      {"a text prompt", {{"setvar\r", "Variable name: "}, {"pick\x1b", "*Cancel*"}}},
      {"the command line, with an arrow key", {{"\x1b[A", "*Cancel*"}, {"\x1bsaveas\r", "File name"}, {"\x1b", "*Cancel*"}}},
      {"a file name, then Enter", {{"saveas\r", "File name"}, {"\x1b\r", "*Cancel*"}}},
      {"a pick prompt of the module's dialog",
       {{"tarv\r", "Esc = cancel"}, {"b", "Bild w\xc3\xa4hlen:", true}, {"\x1b", "*Cancel*"},
        {"\x1b", "", true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    Terminal terminal(folder.path(), {(testsupport::sourceDir() / "examples/scan.dxf").string(), "--load",
                                      testsupport::tarvelinArx()});
    ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
    for (const Step& step : c.steps) {
      if (step.key) terminal.typeKey(step.type);
      else terminal.type(step.type);
      ASSERT_TRUE(terminal.waitFor(step.shown)) << terminal.screen();
    }
    ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
    terminal.type("commands\r");
    ASSERT_TRUE(terminal.waitFor("Built-in commands:")) << "the next command reads its own name\n" << terminal.screen();
    ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
    terminal.type("quit\r");
    EXPECT_EQ(terminal.waitForExit(), 0) << terminal.screen();
    EXPECT_EQ(terminal.screen().find("Unknown command"), std::string::npos) << terminal.screen();
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
      EXPECT_EQ(entry.path().filename().string().find('\x1b'), std::string::npos) << entry.path();
  }
}

// At a terminal a write-protected drawing is replaced only when the user says so, and it stays
// write-protected.
TEST(Terminal, WriteProtectedDrawingIsReplacedOnlyAfterAYes) {
  TempFolder folder;
  const auto drawing = folder / "plan.dxf";
  std::filesystem::copy_file(testsupport::sourceDir() / "examples/sample.dxf", drawing);
  std::filesystem::permissions(drawing, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                            std::filesystem::perms::others_read);
  Terminal terminal(folder.path(), {drawing.string()});
  ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
  terminal.type("line\r0,0\r123.5,45\r\r");
  ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
  terminal.type("save\r");
  ASSERT_TRUE(terminal.waitFor("is write-protected. Replace it? [j/n] <n>: ")) << terminal.screen();
  terminal.type("n\r");
  ASSERT_TRUE(terminal.waitFor("it is write-protected")) << terminal.screen();
  EXPECT_EQ(testsupport::readFile(drawing).find("123.5"), std::string::npos);
  terminal.type("save\r");
  ASSERT_TRUE(terminal.waitFor("Replace it? [j/n] <n>: ")) << terminal.screen();
  terminal.type("j\r");
  ASSERT_TRUE(terminal.waitFor("Saved ")) << terminal.screen();
  terminal.type("quit\r");
  EXPECT_EQ(terminal.waitForExit(), 0) << terminal.screen();
  EXPECT_NE(testsupport::readFile(drawing).find("123.5"), std::string::npos);
  EXPECT_EQ(std::filesystem::status(drawing).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::group_read | std::filesystem::perms::others_read);
}

} // namespace
