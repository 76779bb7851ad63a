#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_cadhost.h"

namespace {

using namespace std::chrono_literals;
using testsupport::TempFolder;

// cadhost running on the slave side of a pseudo-terminal.
class TerminalSession {
public:
  TerminalSession(const std::filesystem::path& folder, std::vector<std::string> args,
                  const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    std::vector<std::string> argv{testsupport::cadhostExe()};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(127);
      setenv("LC_ALL", "C.UTF-8", 1);
      for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> raw;
      for (auto& a : argv) raw.push_back(a.data());
      raw.push_back(nullptr);
      execv(raw[0], raw.data());
      _exit(127);
    }
  }
  ~TerminalSession() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  // Reads until the screen shows text after everything seen so far, or the time runs out.
  bool waitFor(const std::string& text, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const std::size_t found = screen_.find(text, seen_);
      if (found != std::string::npos) {
        seen_ = found + text.size();
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return false;
      screen_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  void type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }

  int waitForExit() {
    while (waitFor("\x01never", 200ms)) {}
    int status = 0;
    for (int i = 0; i < 1000; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      // Once the program has closed the terminal, reading fails at once: wait here instead.
      waitFor("\x01never", 10ms);
      usleep(10000);
    }
    return -1;
  }

  const std::string& screen() const { return screen_; }

private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string screen_;
  std::size_t seen_ = 0;
};

TEST(Terminal, PersonTypesCommandsAndAnswersPrompts) {
  TempFolder folder;
  const auto out = folder / "out.dxf";
  TerminalSession terminal(folder.path(), {(testsupport::sourceDir() / "examples/sample.dxf").string(),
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
  TerminalSession terminal(folder.path(), {"--load", testsupport::tarvelinArx()});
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
  TerminalSession terminal(folder.path(), {"--load", testsupport::tarvelinArx()}, {{"ASAN_OPTIONS", "detect_leaks=0"}});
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
