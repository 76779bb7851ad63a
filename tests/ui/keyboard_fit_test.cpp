// A whole fit with keys only, on a real pseudo-terminal: the person types the command, uses the
// dialog's mnemonics and Enter, answers the picks, and quits.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_cadhost.h"
#include "tests/ui/end_to_end.h"

namespace {

using namespace std::chrono_literals;

class Terminal {
public:
  Terminal(const std::filesystem::path& folder, std::vector<std::string> args) {
    std::vector<std::string> argv{testsupport::cadhostExe()};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(127);
      setenv("LC_ALL", "C.UTF-8", 1);
      std::vector<char*> raw;
      for (auto& a : argv) raw.push_back(a.data());
      raw.push_back(nullptr);
      execv(raw[0], raw.data());
      _exit(127);
    }
  }
  ~Terminal() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Reads until text appears after what was seen before, or the time runs out.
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

  void type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // A dialog key: typed once cadhost reads keys, since switching the terminal to raw mode
  // discards what was typed before.
  void typeKey(const std::string& key) {
    for (int i = 0; i < 400; ++i) {
      termios mode{};
      if (tcgetattr(master_, &mode) == 0 && (mode.c_lflag & ICANON) == 0) return type(key);
      waitFor("\x01never", 5ms);
    }
    ADD_FAILURE() << "the dialog never read keys";
  }

  // The exit status, or -1 after ten seconds. Reading stops at once when the terminal closes,
  // so the wait is paced by the clock.
  int waitForExit() {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      waitFor("\x01never", 20ms);
      std::this_thread::sleep_for(10ms);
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

TEST(KeyboardFit, WholeFitWithKeysOnly) {
  uitest::Session session("fit.dxf");
  Terminal terminal(session.path(""), {"fit.dxf", "--load", testsupport::tarvelinArx(), "--save-as", "out.dxf"});
  ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
  terminal.type("tarv\r");
  ASSERT_TRUE(terminal.waitFor("Transformationstyp: Helmert")) << terminal.screen();
  terminal.typeKey("b"); // "< &Bild wählen"
  ASSERT_TRUE(terminal.waitFor("Bild wählen:")) << terminal.screen();
  terminal.type("#32\r");
  ASSERT_TRUE(terminal.waitFor("Bild C:\\Karten\\blatt12.tif")) << terminal.screen();
  terminal.typeKey("l"); // "< &Linien wählen"
  ASSERT_TRUE(terminal.waitFor("Transformationslinien:")) << terminal.screen();
  terminal.type("#34\r#35\r#36\r#37\r\r");
  ASSERT_TRUE(terminal.waitFor("4 Punktpaare")) << terminal.screen();
  terminal.typeKey("p"); // "&Parallelogramm": refits with the dialog open
  ASSERT_TRUE(terminal.waitFor("Transformationstyp: Parallelogramm")) << terminal.screen();
  terminal.typeKey("e"); // "H&elmert"
  ASSERT_TRUE(terminal.waitFor("Transformationstyp: Helmert")) << terminal.screen();
  terminal.typeKey("f"); // "nach&führen"
  ASSERT_TRUE(terminal.waitFor("#1021 radio \"nach&führen\" checked")) << terminal.screen();
  terminal.typeKey("d"); // "&Durchführen"
  ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
  terminal.type("quit\r");
  ASSERT_EQ(terminal.waitForExit(), 0) << terminal.screen();

  const auto drawing = session.saved();
  ASSERT_EQ(drawing.images.size(), 1u);
  EXPECT_NEAR(drawing.images[0].x, 1000 + 2 * std::cos(10 * M_PI / 180) * 10 - 2 * std::sin(10 * M_PI / 180) * 20, 0.05);
  ASSERT_EQ(drawing.lines.size(), 4u);
  for (const auto& line : drawing.lines) EXPECT_LT(std::hypot(line.ex - line.sx, line.ey - line.sy), 0.1);
}

} // namespace
