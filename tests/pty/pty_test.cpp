#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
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

} // namespace
