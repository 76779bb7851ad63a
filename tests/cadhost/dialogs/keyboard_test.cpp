// The keyboard front-end on a real pseudo-terminal: arrows, Tab, Space, plain and Alt
// mnemonics, Escape and Ctrl+C, with the dialog drawn again after each key.
#include "tests/support/run_cadhost.h"
#include "tests/support/terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testsupport::Terminal;

// The dialog runtime's own demonstration program, on a terminal 100 columns wide with rows rows
// (0: one that does not tell its size).
testsupport::TerminalOptions demo(unsigned short rows = 0) {
  testsupport::TerminalOptions options;
  options.program = KEYBOARD_DEMO;
  options.rows = rows;
  options.columns = rows ? 100 : 0;
  return options;
}

TEST(Keyboard, KeysDriveTheDialogOnATerminal) {
  struct Case {
    const char* name;
    std::vector<std::string> keys; // each key draws the dialog again
    const char* ending;
  };
  const Case cases[] = {
      {"arrow, Tab, Space, plain and Alt mnemonics",
       {"\x1b[B", "\t", " ", "\xc3\xb6", "\x1bo"},
       "end 1 | click 1009 | click 1023 | ok kind=1 checked=1"},
      {"Alt with a letter outside ASCII", {"\x1b\xc3\x96", "\x1b"}, "end 2 | click 1023 | cancel"},
      {"Escape cancels", {"\x1b"}, "end 2 | cancel"},
      {"Ctrl+C cancels", {"\x03"}, "end 2 | cancel"},
      {"Enter presses the default button", {"\r"}, "end 1 | ok kind=0 checked=0"},
      {"in a list Space clicks the row and Enter double-clicks it: no mouse needed",
       {"\t", "\t", "\t", "\t", "\t", " ", "\r", "\x1b"},
       "end 2 | notify 1005 click [0] | notify 1005 click [0] | notify 1005 dblclick [0] | cancel"},
      {"Enter in a list with no row selected presses the default button",
       {"\t", "\t", "\t", "\t", "\t", "\r"}, "end 1 | ok kind=0 checked=0"},
  };
  constexpr const char* kDrawn = "#2 button"; // the last line of every drawing
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal terminal({}, {}, demo());
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.waitForCount(kDrawn, 1)) << terminal.screen();
    std::size_t drawings = 1;
    for (const auto& key : c.keys) {
      terminal.type(key);
      if (&key != &c.keys.back()) {
        ++drawings;
        ASSERT_TRUE(terminal.waitForCount(kDrawn, drawings)) << terminal.screen();
      }
    }
    EXPECT_TRUE(terminal.waitForCount(c.ending, 1)) << terminal.screen();
  }
}

TEST(Keyboard, DrawingsAfterKeysAndAfterHandlers) {
  Terminal terminal({}, {}, demo());
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.waitForCount("#2 button", 1));
  terminal.type("\x1b[B");
  ASSERT_TRUE(terminal.waitForCount("#2 button", 2)) << terminal.screen();
  const std::string& out = terminal.screen();
  EXPECT_NE(out.find("(o) &XY", out.rfind("+- Test -")), std::string::npos) << out;
  EXPECT_NE(out.find("#1009 radio \"&XY\" checked focused"), std::string::npos) << out;
  // The radio's handler ran: its drawing comes below, the screen is not cleared.
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos) << out;
  // A mere focus move draws the dialog on a cleared screen.
  terminal.type("\t");
  ASSERT_TRUE(terminal.waitForCount("#2 button", 3)) << terminal.screen();
  EXPECT_NE(terminal.screen().find("\x1b[2J"), std::string::npos);
  terminal.type("\x1b");
  EXPECT_TRUE(terminal.waitForCount("end 2", 1));
}

// On a terminal too small for the whole showing, the list of controls is left out first, then
// the key lines take their short form, then the picture shows the rows around the focus; the
// focus line and the keys are always there, and no showing takes more rows than the terminal.
TEST(Keyboard, ASmallTerminalShowsThePartWithTheFocus) {
  struct Case {
    const char* name;
    unsigned short rows;
    bool states, longKeys, lastRow;
  };
  // The test dialog's picture takes 24 rows, its long key lines 4, its control list 14.
  const Case cases[] = {
      {"room for all", 60, true, true, true},
      {"no room for the control list", 30, false, true, true},
      {"the picture in part, with the short keys", 20, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal terminal({}, {}, demo(c.rows));
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.waitForCount("Esc = cancel", 1)) << terminal.screen();
    terminal.type("\x1b");
    ASSERT_TRUE(terminal.waitForCount("end 2", 1)) << terminal.screen();
    const std::string& out = terminal.screen();
    const std::string showing = out.substr(0, out.find("Esc = cancel"));
    EXPECT_LT(std::count(showing.begin(), showing.end(), '\n'), c.rows) << out;
    EXPECT_EQ(out.find("#2 button") != std::string::npos, c.states) << out;
    EXPECT_EQ(out.find("Shown: ") != std::string::npos, c.longKeys) << out;
    EXPECT_NE(out.find("Focus: #1008 radio"), std::string::npos) << out;
    EXPECT_NE(out.find("\x1b[7m(o) H&elmert"), std::string::npos) << "the focus in sight\n" << out;
    EXPECT_EQ(out.find("Abbre&chen]") != std::string::npos, c.lastRow) << out;
  }
}

// The real program with the real module: the command overview chosen with arrow keys, its
// OK running the about dialog, which Escape closes.
TEST(Keyboard, OverviewAndAboutDialogOfTheModule) {
  testsupport::TempFolder folder;
  Terminal terminal(folder.path(), {"--load", testsupport::tarvelinArx()});
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.waitForCount("Command: ", 1)) << terminal.screen();
  terminal.type("Tarvelin?\r");
  constexpr const char* kOverviewDrawn = "#1004 text";
  std::size_t drawings = 1;
  ASSERT_TRUE(terminal.waitForCount(kOverviewDrawn, drawings)) << terminal.screen();
  // Two Tabs reach the list; eight arrows go down to its last row, TARV-ABOUT.
  std::vector<std::string> keys{"\t", "\t"};
  keys.insert(keys.end(), 8, "\x1b[B");
  for (const auto& key : keys) {
    terminal.type(key);
    ASSERT_TRUE(terminal.waitForCount(kOverviewDrawn, ++drawings)) << terminal.screen();
  }
  EXPECT_TRUE(terminal.waitForCount("#1000 list, 8 rows, selected 7 focused", 1)) << terminal.screen();
  terminal.type("\r");
  ASSERT_TRUE(terminal.waitForCount("#1026 list box, 3 lines", 1)) << terminal.screen();
  EXPECT_TRUE(terminal.waitForCount("TARVELIN 3.0 AC2004", 1)) << terminal.screen();
  terminal.type("\x1b");
  ASSERT_TRUE(terminal.waitForCount("Command: ", 2)) << terminal.screen();
  terminal.type("quit\r");
  EXPECT_EQ(terminal.waitForExit(), 0) << terminal.screen();
}

} // namespace
