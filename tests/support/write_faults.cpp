// Preloaded into a program under test to make its writes fail or stop where a test chooses:
//   WRITE_FAULTS_PATH=PREFIX   the files concerned: those whose name (as /proc/self/fd shows it,
//                              an unnamed file as "FOLDER/#N (deleted)") starts with PREFIX
//   WRITE_FAULTS_KILL_AFTER=N  the process is killed once N bytes have been written to them
//   WRITE_FAULTS_FAIL_CALL=N   the Nth write call to them fails ...
//   WRITE_FAULTS_ERRNO=E       ... with errno E (default EIO)
//   WRITE_FAULTS_FOLDER_FSYNC_ERRNO=E   fsync of any folder fails with errno E
#include <dlfcn.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

long long bytesWritten = 0;
long writeCalls = 0;

long numberFrom(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

bool concerned(int fd) {
  const char* prefix = std::getenv("WRITE_FAULTS_PATH");
  if (prefix == nullptr || *prefix == '\0') return false;
  char link[64];
  char name[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, name, sizeof name - 1);
  if (length < 0) return false;
  name[length] = '\0';
  return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

} // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const auto next = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
  if (size == 0 || !concerned(fd)) return next(fd, data, size);
  const long failCall = numberFrom("WRITE_FAULTS_FAIL_CALL", 0);
  if (failCall > 0 && ++writeCalls == failCall) {
    errno = static_cast<int>(numberFrom("WRITE_FAULTS_ERRNO", EIO));
    return -1;
  }
  const long long killAfter = numberFrom("WRITE_FAULTS_KILL_AFTER", -1);
  if (killAfter >= 0 && bytesWritten + static_cast<long long>(size) >= killAfter) {
    const auto part = static_cast<size_t>(killAfter - bytesWritten);
    if (part > 0) next(fd, data, part);
    std::raise(SIGKILL);
  }
  const ssize_t n = next(fd, data, size);
  if (n > 0) bytesWritten += n;
  return n;
}

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const auto next = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  const long error = numberFrom("WRITE_FAULTS_FOLDER_FSYNC_ERRNO", 0);
  struct stat info;
  if (error != 0 && fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = static_cast<int>(error);
    return -1;
  }
  return next(fd);
}
