#include "tests/support/file_wait.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace testsupport {
namespace {

std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// An inotify descriptor watching one folder, closed with the object.
class FolderWatch {
public:
  explicit FolderWatch(const std::filesystem::path& folder) : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO);
  }
  ~FolderWatch() {
    if (fd_ >= 0) close(fd_);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Waits for the next change, at most limit; false when none came.
  bool next(std::chrono::milliseconds limit) {
    pollfd fd{fd_, POLLIN, 0};
    if (fd_ < 0 || poll(&fd, 1, static_cast<int>(limit.count())) <= 0) return false;
    char events[4096];
    while (read(fd_, events, sizeof events) > 0) {
    }
    return true;
  }

private:
  int fd_;
};

} // namespace

std::string waitForFile(const std::filesystem::path& file, const std::function<bool(const std::string&)>& ready,
                        std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  // Watched before the first look, so a change between the look and the wait is not missed.
  FolderWatch watch(file.parent_path());
  const auto until = Clock::now() + limit;
  std::string contents = contentsOf(file);
  while (!ready(contents)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0 || !watch.next(left)) break;
    contents = contentsOf(file);
  }
  return contents;
}

} // namespace testsupport
