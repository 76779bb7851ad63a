#include "cadhost/shell/opener.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

namespace cadhost::shell {
namespace {

namespace fs = std::filesystem;

bool runnable(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  const auto perms = fs::status(file, ec).permissions();
  const auto anyExecute = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  return (perms & anyExecute) != fs::perms::none && ::access(file.c_str(), X_OK) == 0;
}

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

} // namespace

std::optional<fs::path> findOpener() {
  if (const char* chosen = std::getenv("CADHOST_OPENER"); chosen && *chosen) return onPath(chosen);
  return onPath("xdg-open");
}

bool startOpener(const fs::path& opener, const std::string& target, const fs::path& folder) {
  // Everything the children need is made before fork: they only call exec-safe functions.
  std::string program = opener.string();
  std::string argument = target;
  std::string directory = folder.string();
  std::vector<char*> argv{program.data(), argument.data(), nullptr};

  // The opener is started by an intermediate child that exits at once, so it is never left
  // as a zombie of cadhost, whether it runs for a moment or for hours.
  const pid_t middle = ::fork();
  if (middle < 0) return false;
  if (middle == 0) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::setsid();
      const int none = ::open("/dev/null", O_RDONLY);
      if (none >= 0) ::dup2(none, 0);
      ::dup2(2, 1); // the opener's chatter stays out of the transcript
      if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::_exit(child < 0 ? 1 : 0);
  }
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace cadhost::shell
