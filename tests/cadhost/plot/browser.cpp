/*
 * Looks for Chromium on PATH and runs it as a child process that saves one page as a PNG, which is
 * then decoded to RGB bytes. The browser profile, the PNG and the log go into the caller's work
 * folder. Failures come back as nullopt, and screenshot() adds the reason in error.
 */
#include "tests/cadhost/plot/browser.h"

#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace plotcheck {

std::optional<std::filesystem::path> findChromium() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    for (const char* name : {"chromium", "chromium-browser"}) {
      // An empty entry in PATH means the current folder, as it does for the shell.
      const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
  }
  return std::nullopt;
}

std::optional<Screenshot> screenshot(const std::filesystem::path& chromium, const std::filesystem::path& page,
                                     int width, int height, const std::filesystem::path& workFolder,
                                     std::string& error) {
  const std::filesystem::path profile = workFolder / "browser-profile";
  const std::filesystem::path shot = workFolder / "screenshot.png";
  std::filesystem::create_directories(profile);
  std::vector<std::string> args{chromium.string(),
                                "--headless",
                                "--disable-gpu",
                                "--no-first-run",
                                "--disable-background-networking",
                                "--disable-component-update",
                                "--disable-sync",
                                "--hide-scrollbars",
                                "--user-data-dir=" + profile.string(),
                                "--window-size=" + std::to_string(width) + "," + std::to_string(height),
                                "--screenshot=" + shot.string()};
  // The browser's sandbox refuses to start as root.
  if (geteuid() == 0) args.push_back("--no-sandbox");
  // A file URL needs an absolute path.
  args.push_back("file://" + std::filesystem::absolute(page).string());

  const std::filesystem::path log = workFolder / "browser.log";
  const pid_t pid = fork();
  if (pid == 0) {
    // Both streams share one log: stdout empties it first, then stderr appends. _exit leaves the
    // child without running the test program's exit handlers.
    if (!freopen(log.c_str(), "w", stdout) || !freopen(log.c_str(), "a", stderr)) _exit(127);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Exit status 0 alone is not enough; the picture must exist too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !std::filesystem::exists(shot)) {
    error = "chromium failed; see " + log.string();
    return std::nullopt;
  }
  Screenshot result;
  int channels = 0;
  // The final 3 asks for three channels whatever the PNG holds, which the size computed below
  // relies on.
  unsigned char* pixels = stbi_load(shot.c_str(), &result.width, &result.height, &channels, 3);
  if (!pixels) {
    error = "the screenshot cannot be read";
    return std::nullopt;
  }
  result.rgb.assign(pixels, pixels + 3 * static_cast<std::size_t>(result.width) * result.height);
  stbi_image_free(pixels);
  return result;
}

} // namespace plotcheck
