#include "files/atomic_file.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_errors.h"

namespace {

constexpr int kMaxLinks = 40;
constexpr int kTemporaryAttempts = 100;

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that path names once every symbolic link on its last part is followed.
bool followLinks(const std::string& path, std::string& target, int& error) {
  target = path;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) {
      if (errno == ENOENT) return true; // a new file, or a link to one not made yet
      error = errno;
      return false;
    }
    if (!S_ISLNK(info.st_mode)) return true;
    std::string link(static_cast<std::size_t>(info.st_size) + 1, '\0');
    const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
    if (length < 0) {
      error = errno;
      return false;
    }
    link.resize(static_cast<std::size_t>(length));
    target = !link.empty() && link[0] == '/' ? link : folderOf(target) + "/" + link;
  }
  error = ELOOP;
  return false;
}

// A size limit (ulimit -f) raises SIGXFSZ, which would end the program: while it is ignored, the
// write fails with EFBIG instead and is reported like any other failure.
class FileSizeSignalIgnored {
public:
  FileSizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    saved_ = ::sigaction(SIGXFSZ, &ignore, &previous_) == 0;
  }
  ~FileSizeSignalIgnored() {
    if (saved_) ::sigaction(SIGXFSZ, &previous_, nullptr);
  }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

private:
  struct sigaction previous_ {};
  bool saved_ = false;
};

bool writeAll(int fd, std::string_view contents, int& error) {
  std::size_t done = 0;
  while (done < contents.size()) {
    const ssize_t written = ::write(fd, contents.data() + done, contents.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

constexpr char kTemporaryStart[] = ".tarvelin-";
constexpr char kTemporaryEnd[] = ".tmp";

std::string temporaryName(const std::string& folder, long pid, int attempt) {
  return folder + "/" + kTemporaryStart + std::to_string(pid) + "-" + std::to_string(attempt) + kTemporaryEnd;
}

// The process that made a named temporary file, from its name ".tarvelin-PID-N.tmp"; 0 for
// any other name.
long ownerOf(const char* name) {
  const std::size_t startLength = sizeof kTemporaryStart - 1;
  const std::size_t endLength = sizeof kTemporaryEnd - 1;
  const std::size_t length = std::strlen(name);
  if (length <= startLength + endLength || std::strncmp(name, kTemporaryStart, startLength) != 0 ||
      std::strcmp(name + length - endLength, kTemporaryEnd) != 0)
    return 0;
  const char* at = name + startLength;
  long pid = 0;
  if (!std::isdigit(static_cast<unsigned char>(*at))) return 0;
  while (std::isdigit(static_cast<unsigned char>(*at)) && pid < 100000000) pid = pid * 10 + (*at++ - '0');
  if (*at++ != '-' || !std::isdigit(static_cast<unsigned char>(*at))) return 0;
  while (std::isdigit(static_cast<unsigned char>(*at))) ++at;
  return std::strcmp(at, kTemporaryEnd) == 0 ? pid : 0;
}

// A process killed between naming its temporary file and the rename left it behind: it goes
// once no process of that number is left. One of a live process (or of another user's, which
// cannot be asked) stays.
void removeLeftovers(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const long pid = ownerOf(entry->d_name);
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    struct stat info {};
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// A new temporary file in folder, made with mode (the umask applies as to any new file):
// unnamed where the file system allows, so that a process killed while it writes leaves
// nothing; else named (name is set then).
int createTemporary(const std::string& folder, mode_t mode, std::string& name, int& error) {
  name.clear();
  // It is named later through /proc, which must be there.
  if (::access("/proc/self/fd", X_OK) == 0) {
    const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (unnamed >= 0) return unnamed;
  }
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    name = temporaryName(folder, ::getpid(), attempt);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  error = errno;
  name.clear();
  return -1;
}

// Gives an unnamed temporary file a name beside its target, for the rename over it.
bool nameTemporary(int fd, const std::string& folder, std::string& name, int& error) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    name = temporaryName(folder, ::getpid(), attempt);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) break;
  }
  error = errno;
  name.clear();
  return false;
}

// The rename is made durable too; a folder that cannot be synced still holds the new file.
void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

} // namespace

bool replaceFile(const char* path, std::string_view contents, int& error) {
  if (path == nullptr || *path == '\0') {
    error = ENOENT;
    return false;
  }
  std::string target;
  if (!followLinks(path, target, error)) return false;

  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) {
    error = errno;
    return false;
  }
  if (exists && !S_ISREG(existing.st_mode)) {
    error = S_ISDIR(existing.st_mode) ? EISDIR : kNotARegularFile;
    return false;
  }
  // A write-protected file stays as it is, as it would for a plain write.
  if (exists && ::access(target.c_str(), W_OK) != 0) {
    error = errno;
    return false;
  }

  const std::string folder = folderOf(target);
  removeLeftovers(folder);
  std::string temporary;
  const int fd = createTemporary(folder, exists ? (existing.st_mode & 07777) : 0666, temporary, error);
  if (fd < 0) return false;
  if (exists) {
    // The umask must not narrow what the file had. Owner and group stay where the system lets
    // them: a user cannot give a file away, and then the file is the user's own already.
    ::fchmod(fd, existing.st_mode & 07777);
    [[maybe_unused]] const int owned = ::fchown(fd, existing.st_uid, existing.st_gid);
  }

  bool written;
  {
    const FileSizeSignalIgnored guard;
    written = writeAll(fd, contents, error);
  }
  if (written && ::fsync(fd) != 0) {
    error = errno;
    written = false;
  }
  if (written && temporary.empty() && !nameTemporary(fd, folder, temporary, error)) written = false;
  if (::close(fd) != 0 && written) {
    error = errno;
    written = false;
  }
  if (written && ::rename(temporary.c_str(), target.c_str()) != 0) {
    error = errno;
    written = false;
  }
  if (!written) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    return false;
  }
  syncFolder(folder);
  return true;
}
