// Long work at a terminal: COPY ALL on a large drawing shows its progress line, and Escape or
// Ctrl+C stops it with the drawing as it was before the command; a script shows no such line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run_cadhost.h"
#include "tests/support/terminal.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;
using testsupport::Terminal;

// A drawing of so many lines that COPY ALL runs long after its progress line first shows.
fs::path manyLines(const TempFolder& folder, long count) {
  const fs::path path = folder / "many.dxf";
  const std::string made = testsupport::commandOutput(
      "/usr/bin/python3 " + (testsupport::sourceDir() / "tests/commands/drawings.py").string() + " make many '" +
      path.string() + "' " + std::to_string(count));
  EXPECT_TRUE(fs::exists(path)) << made;
  return path;
}

TEST(LongWork, EscapeOrCtrlCStopsCopyAllAndPutsTheDrawingBack) {
  const struct {
    const char* name;
    const char* keys; // typed while the copy runs
    bool typedAhead;  // a command line typed with them, that the next prompt must run
  } cases[] = {
      {"Escape, with a command typed ahead", "commands\r\x1b", true},
      {"Ctrl+C", "\x03", false},
  };
  TempFolder folder;
  const fs::path drawing = manyLines(folder, 400000);
  // One session for all cases: the drawing is loaded and saved once before them.
  Terminal terminal(folder.path(), {drawing.string()});
  ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
  // The line shows at once, so that the copy need not run for seconds before it does.
  terminal.type("(cadhost-progress-after 0)\r");
  ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
  terminal.type("saveas\rbefore.dxf\r");
  ASSERT_TRUE(terminal.waitFor("Saved ")) << terminal.screen();
  const std::string before = testsupport::readFile(folder / "before.dxf");
  ASSERT_FALSE(before.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    terminal.type("copy\rALL\r\r0,0\r1,0\r");
    ASSERT_TRUE(terminal.waitFor("Copying: ")) << terminal.screen();
    terminal.type(c.keys);
    ASSERT_TRUE(terminal.waitFor("*Cancel*")) << terminal.screen();
    if (c.typedAhead) {
      ASSERT_TRUE(terminal.waitFor("Built-in commands:")) << terminal.screen();
    }
    ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
    terminal.type("u\r");
    ASSERT_TRUE(terminal.waitFor("Nothing to undo.")) << "a cancelled command is no step\n" << terminal.screen();
    terminal.type("saveas\rafter.dxf\r");
    ASSERT_TRUE(terminal.waitFor("Saved ")) << terminal.screen();
    EXPECT_TRUE(testsupport::readFile(folder / "after.dxf") == before) << "the drawing is not as it was";
  }
  terminal.type("quit\r");
  EXPECT_EQ(terminal.waitForExit(), 0) << terminal.screen();
  EXPECT_EQ(terminal.screen().find("objects copied."), std::string::npos) << terminal.screen();
}

TEST(LongWork, AScriptShowsNoProgressLine) {
  TempFolder folder;
  const fs::path drawing = manyLines(folder, 5000);
  testsupport::writeFile(folder / "copy.scr", "(cadhost-progress-after 0)\ncopy\nALL\n\n0,0\n1,0\n");
  Terminal terminal(folder.path(), {drawing.string(), "--script", (folder / "copy.scr").string()});
  EXPECT_EQ(terminal.waitForExit(), 0) << terminal.screen();
  EXPECT_NE(terminal.screen().find("5000 objects copied."), std::string::npos) << terminal.screen();
  EXPECT_EQ(terminal.screen().find("Copying"), std::string::npos) << terminal.screen();
  EXPECT_EQ(terminal.screen().find("Selecting"), std::string::npos) << terminal.screen();
}

} // namespace
