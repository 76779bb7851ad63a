// The desktop's opener: the program that opens a file or a web address for the user.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace cadhost::shell {

// The opener to use: the program named by CADHOST_OPENER (a path, or a name looked up on
// PATH), whatever the display; else xdg-open from PATH, but only on a desktop (DISPLAY or
// WAYLAND_DISPLAY set), since without one it has nothing to show a document on.
struct OpenerChoice {
  std::optional<std::filesystem::path> program;
  std::string whyNone; // UTF-8, when there is no program: "there is no desktop ..."
};
OpenerChoice chooseOpener();

// How a started opener went.
struct OpenerRun {
  enum class Outcome {
    running,    // still running when cadhost stopped waiting: it is taken to be showing the target
    opened,     // ended with status 0
    failed,     // ended with another status, or was killed
    notStarted, // could not be run at all
  };
  Outcome outcome = Outcome::notStarted;
  std::string why;    // UTF-8, for failed and notStarted: "exit status 4"
  std::string output; // what the opener printed (stdout and stderr) before cadhost stopped waiting
};

// Starts opener with the one argument target, as an argument vector (never through a shell),
// in folder (empty: the current one), and waits for it at most patience. Its output goes to a
// file of its own, never to cadhost's terminal; if it runs on, it runs on its own and is never
// left as a zombie of cadhost. An ignored SIGCHLD is set back to its default first.
OpenerRun runOpener(const std::filesystem::path& opener, const std::string& target,
                    const std::filesystem::path& folder, std::chrono::milliseconds patience);

} // namespace cadhost::shell
