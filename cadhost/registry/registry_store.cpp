#include "cadhost/registry/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "cadhost/io/console.h"
#include "cadhost/io/failed_writes.h"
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

// The changes of one input line: made to a copy of the file as it was at the first of them,
// under the lock, and written once at the end, whole or not at all.
struct Transaction {
  int depth = 0;
  std::unique_ptr<FileLock> lock;
  std::optional<Registry> pending; // the registry with the changes so far
  bool changed = false;
  bool failed = false; // the file could not be locked or read: nothing is changed in this one
};

struct Store {
  bool opened = false;
  bool writable = true;
  fs::path file;
  Registry registry;
  FileStamp readAt;
  std::string lastReport; // the failure told last, not repeated within one input line
  Transaction transaction;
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

// Reads the file again if it changed since it was read (another cadhost wrote it); within a
// transaction that has changes, the registry is the one with them.
Store& freshStore() {
  Store& s = store();
  if (!s.opened) openRegistry({});
  if (!s.writable || s.transaction.pending) return s;
  const FileStamp now = stampOf(s.file);
  if (now == s.readAt) return s;
  ReadResult read = readFile(s.file);
  if (read.registry) {
    s.registry = std::move(*read.registry);
    s.readAt = now;
  }
  return s;
}

// Tells the user once per input line why the registry was not changed; a batch run that could
// not write it ends with exit status 1.
void report(Store& s, const std::string& why) {
  const std::string text = "Registry file " + s.file.string() + " was not changed: " + why + ".";
  noteFailedWrite(s.file.string() + ": the registry file was not changed: " + why);
  if (text == s.lastReport) return;
  s.lastReport = text;
  print((outputMidLine() ? "\n" : "") + text + "\n");
}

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
const Registry& currentRegistry() {
  Store& s = freshStore();
  return s.transaction.pending ? *s.transaction.pending : s.registry;
}

void newInputLine() { store().lastReport.clear(); }

namespace {

// The first change of a transaction: the lock, and the file as it is now (what another process
// wrote counts). False, with the reason told, if the file cannot be written.
bool beginChanges(Store& s) {
  Transaction& t = s.transaction;
  std::error_code ec;
  if (s.file.has_parent_path()) fs::create_directories(s.file.parent_path(), ec);
  const SaveTarget target = findSaveTarget(s.file, false);
  if (!target.problem.empty()) {
    report(s, target.problem);
    return false;
  }
  auto lock = std::make_unique<FileLock>(target.file);
  if (!lock->error().empty()) {
    report(s, "it cannot be locked: " + lock->error());
    return false;
  }
  ReadResult now = readFile(s.file);
  if (!now.registry) {
    report(s, now.error);
    return false;
  }
  s.registry = *now.registry;
  s.readAt = stampOf(s.file);
  t.lock = std::move(lock);
  t.pending = std::move(now.registry);
  return true;
}

// Writes the transaction's changes, if any, in one go and lets the lock go.
ChangeResult commitChanges(Store& s) {
  Transaction& t = s.transaction;
  ChangeResult result = t.failed ? ChangeResult::notSaved : ChangeResult::unchanged;
  if (t.pending && t.changed) {
    if (const std::string error = replaceWholeFile(findSaveTarget(s.file, false), writeRegedit(*t.pending));
        !error.empty()) {
      report(s, error);
      result = ChangeResult::notSaved;
    } else {
      s.registry = std::move(*t.pending);
      s.readAt = stampOf(s.file);
      result = ChangeResult::changed;
    }
  }
  t.pending.reset();
  t.lock.reset();
  t.changed = false;
  t.failed = false;
  return result;
}

} // namespace

ChangeResult changeRegistry(const std::function<bool(Registry&)>& change) {
  Store& s = freshStore();
  if (!s.writable) return ChangeResult::refused;
  Transaction& t = s.transaction;
  const bool alone = t.depth == 0;
  if (alone) ++t.depth;
  if (!t.failed && !t.pending && !beginChanges(s)) t.failed = true;
  ChangeResult result = ChangeResult::notSaved;
  if (!t.failed) {
    // A change that says it changed nothing leaves no trace, whatever it touched.
    Registry copy = *t.pending;
    const bool changed = change(copy);
    if (changed) *t.pending = std::move(copy);
    t.changed = t.changed || changed;
    result = changed ? ChangeResult::changed : ChangeResult::unchanged;
  }
  if (!alone) return result;
  --t.depth;
  const ChangeResult written = commitChanges(s);
  return written == ChangeResult::notSaved ? written : result;
}

RegistryTransaction::RegistryTransaction() { ++store().transaction.depth; }

RegistryTransaction::~RegistryTransaction() {
  Store& s = store();
  if (--s.transaction.depth == 0) commitChanges(s);
}

} // namespace cadhost::registry
