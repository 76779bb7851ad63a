/*
 * Runs a program in a child process on a pseudo-terminal and lets a test read its output and type
 * at it. What the program prints gathers in screen_ through readSome, which waitFor and
 * waitForCount call until their text turns up or the deadline passes. A match in waitFor moves
 * seen_ past it, so successive waits go forward through the output, whereas waitForCount counts
 * from the beginning and leaves seen_ alone. Once waitForExit has reaped the child, exited_ keeps
 * the destructor from killing it.
 */
#include "tests/support/terminal.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/process_wait.h"
#include "tests/support/run_cadhost.h"

namespace testsupport {

using namespace std::chrono_literals;

Terminal::Terminal(const std::filesystem::path& folder, std::vector<std::string> args,
                   const TerminalOptions& options) {
  std::vector<std::string> argv{options.program.empty() ? cadhostExe() : options.program.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  winsize size{options.rows, options.columns, 0, 0};
  // Zero rows passes no size at all, even if columns is set.
  pid_ = forkpty(&master_, nullptr, nullptr, options.rows ? &size : nullptr);
  if (pid_ == 0) {
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
    setenv("LC_ALL", "C.UTF-8", 1);
    for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    // Reached when execv fails. _exit skips the exit handlers and buffered output copied from the
    // test process; the parent sees status 127.
    _exit(127);
  }
}

Terminal::~Terminal() {
  // After the wait the process number may belong to another process, so it must not be signalled.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

bool Terminal::readSome(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  pollfd fd{master_, POLLIN, 0};
  // A timeout counts as more to come: the caller searches again, and its next call finds the
  // deadline passed.
  if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) return true;
  char buffer[4096];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  screen_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

bool Terminal::waitFor(const std::string& text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const std::size_t found = screen_.find(text, seen_);
    if (found != std::string::npos) {
      seen_ = found + text.size();
      return true;
    }
    if (!readSome(deadline)) return false;
  }
}

bool Terminal::waitForCount(const std::string& text, std::size_t count, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const auto occurrences = [&] {
    std::size_t n = 0;
    // Stepping by one counts overlapping matches: "aa" occurs twice in "aaa".
    for (auto at = screen_.find(text); at != std::string::npos; at = screen_.find(text, at + 1)) ++n;
    return n;
  };
  for (;;) {
    if (occurrences() >= count) return true;
    if (!readSome(deadline)) return occurrences() >= count;
  }
}

void Terminal::type(const std::string& keys) {
  ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

void Terminal::typeInMode(const std::string& text, bool raw) {
  for (int i = 0; i < 2000; ++i) {
    termios mode{};
    if (tcgetattr(master_, &mode) == 0 && ((mode.c_lflag & ICANON) == 0) == raw) {
      return type(text);
    }
    // A pause of 5 ms that keeps reading, so that a program with much to print does not block on a
    // full terminal; 2000 rounds make about ten seconds.
    waitFor("\x01never", 5ms);
  }
  ADD_FAILURE() << "cadhost never read " << (raw ? "keys" : "lines") << " for " << text;
}

void Terminal::typeLine(const std::string& line) { typeInMode(line + "\r", false); }
void Terminal::typeKey(const std::string& key) { typeInMode(key, true); }

void Terminal::resize(unsigned short rows, unsigned short columns) {
  const winsize size{rows, columns, 0, 0};
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0); // the terminal tells its programs with SIGWINCH
}

int Terminal::waitForExit() {
  const int status = waitForChild(pid_, master_, screen_, 20s);
  if (status == -1) return -1;
  exited_ = true;
  // A death by signal is reported as a shell does: SIGKILL, number 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace testsupport
