#include "cadhost/registry/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "cadhost/app/console.h"
#include "cadhost/db/save_target.h"
#include "cadhost/dxf/writer.h"
#include "cadhost/registry/regedit_format.h"

namespace cadhost::registry {
namespace fs = std::filesystem;
namespace {

// What the file was when it was read last: another process may have changed it since.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  bool operator==(const FileStamp& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
  }
};

struct Store {
  bool opened = false;
  bool writable = true;
  fs::path file;
  Registry registry;
  FileStamp readAt;
  std::string lastReport; // the failure told last, not repeated within one input line
};

Store& store() {
  static Store s;
  return s;
}

FileStamp stampOf(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return {};
  return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

struct ReadResult {
  std::optional<Registry> registry; // nothing when the file cannot be read or parsed
  std::string error;
};

// The registry as the file holds it now; a missing file is an empty registry.
ReadResult readFile(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec) && !ec) return {Registry{}, {}};
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (ec || !in.is_open() || !fs::is_regular_file(file, ec) || in.bad())
    return {std::nullopt, "Registry file " + file.string() + " cannot be read."};
  ParsedRegistry parsed = parseRegedit(text.str());
  if (!parsed.registry)
    return {std::nullopt, "Registry file " + file.string() + ", line " + std::to_string(parsed.errorLine) + ": " +
                              parsed.error + "."};
  return {std::move(parsed.registry), {}};
}

// Reads the file again if it changed since it was read (another cadhost wrote it).
Store& freshStore() {
  Store& s = store();
  if (!s.opened) openRegistry({});
  if (!s.writable) return s;
  const FileStamp now = stampOf(s.file);
  if (now == s.readAt) return s;
  ReadResult read = readFile(s.file);
  if (read.registry) {
    s.registry = std::move(*read.registry);
    s.readAt = now;
  }
  return s;
}

// Tells the user once per input line why the registry was not changed.
void report(Store& s, const std::string& why) {
  const std::string text = "Registry file " + s.file.string() + " was not changed: " + why + ".";
  if (text == s.lastReport) return;
  s.lastReport = text;
  print((outputMidLine() ? "\n" : "") + text + "\n");
}

// Held while the file is read, changed and written: a lock file beside the file the registry
// path leads to, so that two processes never write over each other's change.
class FileLock {
public:
  explicit FileLock(const fs::path& file) {
    const std::string name = file.string() + ".lock";
    fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      error_ = std::strerror(errno);
      return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      error_ = std::strerror(errno);
      break;
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // Empty when the lock is held.
  const std::string& error() const { return error_; }

private:
  int fd_ = -1;
  std::string error_;
};

} // namespace

fs::path defaultRegistryFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config == '/') return fs::path(config) / "cadhost" / "registry.reg";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : ".") / ".config" / "cadhost" / "registry.reg";
}

std::string openRegistry(const fs::path& file) {
  Store& s = store();
  s.opened = true;
  s.writable = true;
  s.registry = Registry{};
  s.file = file.empty() ? defaultRegistryFile() : file;
  s.lastReport.clear();
  s.readAt = stampOf(s.file);
  ReadResult read = readFile(s.file);
  if (!read.registry) {
    s.writable = false;
    return read.error + " It is left as it is and not written.";
  }
  s.registry = std::move(*read.registry);
  return {};
}

const fs::path& registryFile() { return freshStore().file; }
bool registryWritable() { return freshStore().writable; }
const Registry& currentRegistry() { return freshStore().registry; }

void newInputLine() { store().lastReport.clear(); }

ChangeResult changeRegistry(const std::function<bool(Registry&)>& change) {
  Store& s = freshStore();
  if (!s.writable) return ChangeResult::refused;
  // The file the path leads to (through links), if it may be written.
  std::error_code ec;
  if (s.file.has_parent_path()) fs::create_directories(s.file.parent_path(), ec);
  const SaveTarget target = findSaveTarget(s.file, false);
  if (!target.problem.empty()) {
    report(s, target.problem);
    return ChangeResult::notSaved;
  }
  const FileLock lock(target.file);
  if (!lock.error().empty()) {
    report(s, "it cannot be locked: " + lock.error());
    return ChangeResult::notSaved;
  }
  // What another process wrote counts: the change is made to the file as it is now.
  ReadResult now = readFile(s.file);
  if (!now.registry) {
    report(s, now.error);
    return ChangeResult::notSaved;
  }
  s.registry = *now.registry;
  s.readAt = stampOf(s.file);
  Registry copy = std::move(*now.registry);
  if (!change(copy)) return ChangeResult::unchanged;
  if (const std::string error = replaceWholeFile(findSaveTarget(s.file, false), writeRegedit(copy)); !error.empty()) {
    report(s, error);
    return ChangeResult::notSaved;
  }
  s.registry = std::move(copy);
  s.readAt = stampOf(s.file);
  return ChangeResult::changed;
}

} // namespace cadhost::registry
