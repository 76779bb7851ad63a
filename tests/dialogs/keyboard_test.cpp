// The keyboard front-end on a real pseudo-terminal: arrows, Tab, Space, plain and Alt
// mnemonics, Escape and Ctrl+C, with the dialog drawn again after each key.
#include "tests/support/process_wait.h"
#include "tests/support/run_cadhost.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class Terminal {
public:
  // rows 0: a terminal that does not tell its size.
  explicit Terminal(std::vector<std::string> argv = {KEYBOARD_DEMO}, const std::string& folder = {},
                    unsigned short rows = 0) {
    winsize size{rows, 100, 0, 0};
    pid_ = forkpty(&master_, nullptr, nullptr, rows ? &size : nullptr);
    if (pid_ == 0) {
      if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
      setenv("LC_ALL", "C.UTF-8", 1);
      std::vector<char*> raw;
      for (auto& a : argv) raw.push_back(a.data());
      raw.push_back(nullptr);
      execv(raw[0], raw.data());
      _exit(127);
    }
  }
  ~Terminal() {
    if (pid_ > 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
    }
    if (master_ >= 0) close(master_);
  }
  bool started() const { return pid_ > 0 && master_ >= 0; }

  // True once the program has ended with status 0 (within a few seconds).
  bool exited() {
    const int status = testsupport::waitForChild(pid_, master_, output_, std::chrono::seconds(20));
    if (status == -1) return false;
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // Reads until text has appeared count times in the whole output, or the time is up.
  bool waitFor(const std::string& text, std::size_t count = 1, int limitMs = 10000) {
    const auto until = Clock::now() + std::chrono::milliseconds(limitMs);
    while (occurrences(text) < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return false;
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(left)) <= 0) return false;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return occurrences(text) >= count;
      output_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  void type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
  const std::string& output() const { return output_; }

private:
  std::size_t occurrences(const std::string& text) const {
    std::size_t n = 0;
    for (auto at = output_.find(text); at != std::string::npos; at = output_.find(text, at + 1)) ++n;
    return n;
  }
  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
};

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
    Terminal terminal;
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.waitFor(kDrawn)) << terminal.output();
    std::size_t drawings = 1;
    for (const auto& key : c.keys) {
      terminal.type(key);
      if (&key != &c.keys.back()) {
        ++drawings;
        ASSERT_TRUE(terminal.waitFor(kDrawn, drawings)) << terminal.output();
      }
    }
    EXPECT_TRUE(terminal.waitFor(c.ending)) << terminal.output();
  }
}

TEST(Keyboard, DrawingsAfterKeysAndAfterHandlers) {
  Terminal terminal;
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.waitFor("#2 button"));
  terminal.type("\x1b[B");
  ASSERT_TRUE(terminal.waitFor("#2 button", 2)) << terminal.output();
  const std::string& out = terminal.output();
  EXPECT_NE(out.find("(o) &XY", out.rfind("+- Test -")), std::string::npos) << out;
  EXPECT_NE(out.find("#1009 radio \"&XY\" checked focused"), std::string::npos) << out;
  // The radio's handler ran: its drawing comes below, the screen is not cleared.
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos) << out;
  // A mere focus move draws the dialog on a cleared screen.
  terminal.type("\t");
  ASSERT_TRUE(terminal.waitFor("#2 button", 3)) << terminal.output();
  EXPECT_NE(terminal.output().find("\x1b[2J"), std::string::npos);
  terminal.type("\x1b");
  EXPECT_TRUE(terminal.waitFor("end 2"));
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
    Terminal terminal({KEYBOARD_DEMO}, {}, c.rows);
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.waitFor("Esc = cancel")) << terminal.output();
    terminal.type("\x1b");
    ASSERT_TRUE(terminal.waitFor("end 2")) << terminal.output();
    const std::string& out = terminal.output();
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
  Terminal terminal({testsupport::cadhostExe(), "--load", testsupport::tarvelinArx()}, folder.path().string());
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.output();
  terminal.type("Tarvelin?\r");
  constexpr const char* kOverviewDrawn = "#1004 text";
  std::size_t drawings = 1;
  ASSERT_TRUE(terminal.waitFor(kOverviewDrawn, drawings)) << terminal.output();
  // Two Tabs reach the list; eight arrows go down to its last row, TARV-ABOUT.
  std::vector<std::string> keys{"\t", "\t"};
  keys.insert(keys.end(), 8, "\x1b[B");
  for (const auto& key : keys) {
    terminal.type(key);
    ASSERT_TRUE(terminal.waitFor(kOverviewDrawn, ++drawings)) << terminal.output();
  }
  EXPECT_TRUE(terminal.waitFor("#1000 list, 8 rows, selected 7 focused")) << terminal.output();
  terminal.type("\r");
  ASSERT_TRUE(terminal.waitFor("#1026 list box, 3 lines")) << terminal.output();
  EXPECT_TRUE(terminal.waitFor("TARVELIN 3.0 AC2004")) << terminal.output();
  terminal.type("\x1b");
  ASSERT_TRUE(terminal.waitFor("Command: ", 2)) << terminal.output();
  terminal.type("quit\r");
  EXPECT_TRUE(terminal.exited()) << terminal.output();
}

} // namespace
