/*
 * Finds a program to open a target with and runs it apart from the host, waiting only a limited
 * time to learn how it went. chooseOpener yields an absolute path or a reason for having none.
 * runOpener forks twice: the intermediate child watches the opener and packs its end into its own
 * exit status, which the host unpacks into an OpenerRun. Output travels separately, through an
 * unlinked temporary file that both sides hold open.
 */
#include "cadhost/shell/opener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace cadhost::shell {
namespace {

namespace fs = std::filesystem;

// Folders carry execute bits too, so only regular files pass; access() then asks whether this user
// may run the file.
bool runnable(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  const auto perms = fs::status(file, ec).permissions();
  const auto anyExecute = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  return (perms & anyExecute) != fs::perms::none && ::access(file.c_str(), X_OK) == 0;
}

// A name with a slash is taken as a path and not searched for. Otherwise the folders are tried in
// order, an empty one meaning the current folder: "/usr/bin::/bin" tries /usr/bin, then ".", then
// /bin. Results are made absolute because runOpener changes folder before it executes the program.
std::optional<fs::path> onPath(std::string_view name) {
  if (name.find('/') != std::string_view::npos) {
    const fs::path file(name);
    return runnable(file) ? std::optional<fs::path>(fs::absolute(file)) : std::nullopt;
  }
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    const fs::path file = fs::path(folder.empty() ? "." : std::string(folder)) / std::string(name);
    if (runnable(file)) return fs::absolute(file);
    if (colon == std::string_view::npos) break;
    folders.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

bool set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// How the intermediate child reports the opener's end in its own exit status.
constexpr int kStillRunning = 0;
constexpr int kForkFailed = 1;
constexpr int kKilled = 2;
// An opener that exits with 3 is reported as 13. The cap keeps the sum at 210 or less, within the
// 8 bits of an exit status, and leaves 126 and 127 distinct as 136 and 137.
constexpr int kEndedBase = 10; // kEndedBase + the opener's status (at most 200)
constexpr int kExecFailed = 127, kNoFolder = 126;
constexpr std::size_t kOutputKept = 4096;

// The children's statuses tell how the opener went. A SIGCHLD ignored (or set not to keep
// statuses) by a parent and inherited through exec has them reaped unseen: the default is put back.
void keepChildStatuses() {
  struct sigaction now{};
  if (sigaction(SIGCHLD, nullptr, &now) != 0) return;
  // With either setting waitpid would fail with ECHILD instead of giving a status. Any other
  // handler stays in place; the change holds for the whole process.
  if (now.sa_handler == SIG_IGN || (now.sa_flags & SA_NOCLDWAIT) != 0) {
    struct sigaction standard{};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(SIGCHLD, &standard, nullptr);
  }
}

std::string readBack(int file) {
  std::string out(kOutputKept, '\0');
  // Reads from offset 0 explicitly, since the opener's writes moved the offset shared with this
  // descriptor. Only the first kOutputKept bytes are returned, and nothing if the read fails, as
  // on the write-only /dev/null.
  const ssize_t n = ::pread(file, out.data(), out.size(), 0);
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

} // namespace

OpenerChoice chooseOpener() {
  if (const char* chosen = std::getenv("CADHOST_OPENER"); chosen && *chosen) {
    if (auto program = onPath(chosen)) return {program, {}};
    return {std::nullopt, "there is no program to open it with (CADHOST_OPENER names none that can be run)"};
  }
  auto program = onPath("xdg-open");
  if (!program) return {std::nullopt, "there is no program to open it with (set CADHOST_OPENER or install xdg-open)"};
  // Asked only for xdg-open: a program named by CADHOST_OPENER is accepted without a desktop.
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY"))
    return {std::nullopt, "there is no desktop to show it on (neither DISPLAY nor WAYLAND_DISPLAY is set)"};
  return {program, {}};
}

OpenerRun runOpener(const fs::path& opener, const std::string& target, const fs::path& folder,
                    std::chrono::milliseconds patience) {
  keepChildStatuses();
  // Everything the children need is made before fork: they only call exec-safe functions.
  std::string program = opener.string();
  std::string argument = target;
  std::string directory = folder.string();
  // These pointers lead into the strings above, which must stay alive and unchanged until execv.
  std::vector<char*> argv{program.data(), argument.data(), nullptr};
  const int none = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // The opener's output goes to an unnamed file: read back if it fails, gone when it is closed.
  std::error_code ec;
  fs::path folderForOutput = fs::temp_directory_path(ec);
  if (ec) folderForOutput = "/tmp";
  std::string name = (folderForOutput / "cadhost-opener-XXXXXX").string();
  // mkostemp puts the real name into the string, so unlink removes the right file. The
  // close-on-exec flag does not pass to the dup2 copies, so the opener keeps just its standard
  // streams.
  int output = ::mkostemp(name.data(), O_CLOEXEC);
  if (output >= 0) ::unlink(name.c_str());
  else output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // One step is a 10 ms sleep: a patience of 2000 ms gives 200 steps. The loop counts from 0
  // through waitSteps, so even zero patience checks once.
  const int waitSteps = static_cast<int>(patience.count() / 10);

  OpenerRun run;
  const pid_t middle = ::fork();
  if (middle < 0) {
    run.why = "it could not be started";
  } else if (middle == 0) {
    // The second fork lets the intermediate child exit while the opener runs on, so the host has
    // no long-lived child to reap.
    const pid_t child = ::fork();
    if (child == 0) {
      ::setsid();
      if (none >= 0) ::dup2(none, 0);
      if (output >= 0) {
        ::dup2(output, 1);
        ::dup2(output, 2);
      }
      // Done in the child, so the host's own current folder stays as it was.
      if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(kNoFolder);
      ::execv(argv[0], argv.data());
      ::_exit(kExecFailed);
    }
    if (child < 0) ::_exit(kForkFailed);
    for (int step = 0; step <= waitSteps; ++step) {
      int status = 0;
      // WNOHANG makes waitpid return 0 while the opener still runs, which leads to the next sleep.
      if (::waitpid(child, &status, WNOHANG) == child) {
        if (!WIFEXITED(status)) ::_exit(kKilled);
        const int code = WEXITSTATUS(status);
        ::_exit(kEndedBase + (code > 200 ? 200 : code));
      }
      ::poll(nullptr, 0, 10);
    }
    ::_exit(kStillRunning); // the opener runs on, a child of init
  } else {
    int status = 0;
    pid_t waited = -1;
    do {
      // This blocks for about the patience at most, as the intermediate child ends by then; a
      // signal that interrupts the wait just restarts it.
      waited = ::waitpid(middle, &status, 0);
    } while (waited < 0 && errno == EINTR);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : kForkFailed;
    if (waited < 0) {
      run.why = "its end could not be awaited";
    } else if (code == kStillRunning) {
      run.outcome = OpenerRun::Outcome::running;
    } else if (code == kEndedBase) {
      // Exactly kEndedBase means the opener exited with 0. The start failures are sorted out next,
      // so that 137 is told as "could not be started" and not as exit status 127.
      run.outcome = OpenerRun::Outcome::opened;
    } else if (code == kForkFailed || code == kEndedBase + kExecFailed || code == kEndedBase + kNoFolder) {
      run.why = code == kEndedBase + kNoFolder ? "the folder " + directory + " cannot be entered"
                                               : "it could not be started";
    } else {
      run.outcome = OpenerRun::Outcome::failed;
      run.why = code == kKilled ? "it was killed" : "exit status " + std::to_string(code - kEndedBase);
    }
    // For an opener still running this is what it has written so far.
    run.output = readBack(output);
  }
  if (none >= 0) ::close(none);
  if (output >= 0) ::close(output);
  return run;
}

} // namespace cadhost::shell
