// The keyboard front-end on a real pseudo-terminal: arrows, Tab, Space, plain and Alt
// mnemonics, Escape and Ctrl+C, with the dialog drawn again after each key.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class Terminal {
public:
  Terminal() {
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      setenv("LC_ALL", "C.UTF-8", 1);
      execl(KEYBOARD_DEMO, KEYBOARD_DEMO, static_cast<char*>(nullptr));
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

  // Reads until text has appeared count times in the whole output, or a few seconds passed.
  bool waitFor(const std::string& text, std::size_t count = 1) {
    const auto until = Clock::now() + std::chrono::seconds(10);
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

TEST(Keyboard, TheCheckedRadioIsVisibleAfterAnArrow) {
  Terminal terminal;
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.waitFor("#2 button"));
  terminal.type("\x1b[B");
  ASSERT_TRUE(terminal.waitFor("#2 button", 2)) << terminal.output();
  const std::string& out = terminal.output();
  EXPECT_NE(out.find("(o) &XY", out.rfind("\x1b[2J")), std::string::npos) << out; // on the cleared screen
  EXPECT_NE(out.find("#1009 radio \"&XY\" checked focused"), std::string::npos) << out;
  terminal.type("\x1b");
  EXPECT_TRUE(terminal.waitFor("end 2"));
}

} // namespace
