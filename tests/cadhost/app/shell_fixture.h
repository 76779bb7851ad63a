// Runs cadhost on a copy of the shell tests' drawing plan.dxf.
//   31 LINE (0,0)-(10,0) layer Plan        32 LINE (0,5)-(10,5) layer Gesperrt (locked)
//   33 CIRCLE (20,0) r 2                   34 TEXT "Label" at (30,0) height 2
//   38 IMAGE at (40,0), 100 x 50 pixels of 0.1   3A LINE (40,0)-(50,5) over the image
//   3B LINE (0,0)-(5,5) in paper space (Layout1)
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_cadhost.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace shelltest {

namespace fs = std::filesystem;
using testsupport::RunResult;
using testsupport::TempFolder;

inline fs::path fixture(const std::string& name) { return fs::path(SHELL_FIXTURES) / name; }

// Copies plan.dxf into the folder and runs `cadhost plan.dxf args... --script`.
inline RunResult runOnPlan(const TempFolder& folder, const std::string& script,
                           std::vector<std::string> args = {}, const std::vector<std::string>& env = {}) {
  fs::copy_file(fixture("plan.dxf"), folder / "plan.dxf", fs::copy_options::overwrite_existing);
  args.insert(args.begin(), "plan.dxf");
  return testsupport::runCadhost(folder.path(), args, script, env);
}

inline std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

inline bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Runs Debian's Python on a script with arguments; returns its exit status and output.
inline std::pair<int, std::string> runPython(const TempFolder& folder, const std::string& code,
                                             const std::vector<std::string>& args) {
  testsupport::writeFile(folder / "check.py", code);
  std::string command = "/usr/bin/python3 " + (folder / "check.py").string();
  for (const auto& a : args) command += " '" + a + "'";
  command += " > " + (folder / "check.out").string() + " 2>&1";
  const int status = std::system(command.c_str());
  return {WEXITSTATUS(status), testsupport::readFile(folder / "check.out")};
}

// cadhost with a pipe as standard input and a file as standard output.
class PipedCadhost {
public:
  // Environment entries (name, value) are set after the defaults.
  PipedCadhost(const TempFolder& folder, const std::vector<std::string>& args,
               const std::vector<std::pair<std::string, std::string>>& environment = {})
      : out_(folder / "piped.out") {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    std::vector<std::string> argv{testsupport::cadhostExe()};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = ::fork();
    if (pid_ == 0) {
      if (::chdir(folder.path().c_str()) != 0) _exit(127);
      const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fds[0], 0);
      ::dup2(out, 1);
      ::close(fds[1]);
      setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
      setenv("XDG_STATE_HOME", folder.path().c_str(), 1);
      for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> raw;
      for (auto& a : argv) raw.push_back(a.data());
      raw.push_back(nullptr);
      ::execv(raw[0], raw.data());
      _exit(127);
    }
    ::close(fds[0]);
    in_ = fds[1];
  }
  ~PipedCadhost() {
    if (in_ >= 0) ::close(in_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  void send(const std::string& text) { EXPECT_EQ(::write(in_, text.data(), text.size()), static_cast<ssize_t>(text.size())); }
  int closeAndWait() {
    ::close(in_);
    in_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Ends it as a crash or a power cut would: nothing of it runs any more.
  void killHard() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  std::string transcript() const { return testsupport::readFile(out_); }

private:
  fs::path out_;
  pid_t pid_ = -1;
  int in_ = -1;
};

} // namespace shelltest
