/*
 * Finds the file a save really writes and builds its new content in a temporary file in the same
 * folder, as a rename cannot cross file systems. A caller resolves links with findSaveTarget and
 * stops if problem is set. Stale temporaries then go, and a TemporaryFile is opened and locked,
 * given the old owner and mode, written and flushed, and at last renamed over the target or kept
 * under the interrupted-save name. A prefix derived from the target's name ties this together:
 * cleanup and recovery find their files by it.
 */
#include "cadhost/db/save_target.h"

#include "cadhost/dxf/writer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cadhost {
namespace fs = std::filesystem;
namespace {

constexpr int kMostLinks = 40; // as the system itself follows
constexpr std::size_t kRandomPart = 6;
constexpr const char* kMarker = ".~";

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a FIFO";
  if (S_ISSOCK(mode)) return "it is a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
  return "it is a special file";
}

fs::path folderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

// "." + the file's name, cut so that the whole temporary name fits the folder's limit, + ".~".
std::string temporaryPrefix(const fs::path& file) {
  const long limit = ::pathconf(folderOf(file).c_str(), _PC_NAME_MAX);
  const std::size_t nameMax = limit > 0 ? static_cast<std::size_t>(limit) : 255;
  const std::string name = file.filename().string();
  // With a limit of 255, at most 255 - 1 - 2 - 6 = 246 bytes of the name are kept.
  const std::size_t room = nameMax > 1 + std::strlen(kMarker) + kRandomPart ? nameMax - 1 - std::strlen(kMarker) - kRandomPart : 1;
  std::size_t keep = std::min(name.size(), room);
  // Never half a UTF-8 character.
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  std::string prefix(1, '.');
  prefix.append(name, 0, keep);
  prefix.append(kMarker);
  return prefix;
}

// The length test keeps "saved", with its five letters, from matching, so the cleanup leaves the
// copy of an interrupted save alone.
bool isRandomPart(std::string_view text) {
  if (text.size() != kRandomPart) return false;
  for (const char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

} // namespace

bool writeProtected(const struct stat& info, const fs::path& file) {
  // Root passes access() even where no write bit is set, so the bits are tested on their own.
  return (info.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0;
}

SaveTarget findSaveTarget(const fs::path& file, bool replaceWriteProtected) {
  SaveTarget target;
  target.file = file;
  for (int links = 0;; ++links) {
    struct stat info {};
    if (::lstat(target.file.c_str(), &info) != 0) {
      // ENOENT is no problem: old stays empty, which later marks a new file.
      if (errno != ENOENT) target.problem = std::strerror(errno);
      return target; // a new file (also where a dangling link points)
    }
    if (!S_ISLNK(info.st_mode)) {
      if (!S_ISREG(info.st_mode)) {
        target.problem = std::string(kindOf(info.st_mode)) + ", not a regular file";
      } else if (!replaceWriteProtected && writeProtected(info, target.file)) {
        target.problem = "it is write-protected";
      }
      target.old = info;
      return target;
    }
    // Forty links have been followed by now; one more, or a loop, ends here.
    if (links == kMostLinks) {
      target.problem = "too many symbolic links";
      return target;
    }
    std::error_code error;
    const fs::path next = fs::read_symlink(target.file, error);
    if (error) {
      target.problem = error.message();
      return target;
    }
    // A relative link counts from the link's own folder, not from the working directory.
    target.file = next.is_absolute() ? next : folderOf(target.file) / next;
  }
}

std::string temporaryName(const fs::path& file) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local std::mt19937 random{std::random_device{}()}; // the autosave writes from its own thread
  // Both bounds are inclusive: sizeof is 63 with the closing NUL, so the last index is 61.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string name = temporaryPrefix(file);
  for (std::size_t i = 0; i < kRandomPart; ++i) name += kLetters[pick(random)];
  return (folderOf(file) / name).string();
}

std::string interruptedSaveName(const fs::path& file) {
  return (file.parent_path() / (temporaryPrefix(file) + "saved")).string();
}

std::optional<std::string> wholeCopyOfInterruptedSave(const fs::path& file) {
  const std::string copy = interruptedSaveName(findSaveTarget(file, true).file);
  struct stat info {};
  if (::lstat(copy.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return copy;
}

void removeStaleTemporaries(const fs::path& file) {
  const std::string prefix = temporaryPrefix(file);
  const fs::path folder = folderOf(file);
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix) || !isRandomPart(std::string_view(name).substr(prefix.size()))) continue;
    // O_NONBLOCK keeps a FIFO of such a name from blocking the open, and O_NOFOLLOW makes a
    // symbolic link fail.
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    // A save in progress holds its temporary file locked.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(it->path().c_str());
    ::close(fd);
  }
}

bool syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Network and FUSE file systems answer EINVAL or ENOTSUP: they offer no folder flush, and the
  // rename stands as they made it.
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
  // close may change errno, which callers turn into their message.
  const int error = errno;
  ::close(fd);
  errno = error;
  return ok;
}

TemporaryFile::TemporaryFile(const fs::path& target) : target_(target) {
  fd_ = ::open(folderOf(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // Without O_TMPFILE a named file is made. O_EXCL refuses a name in use, and new letters are
  // tried; another error ends the loop.
  for (int tries = 0; fd_ < 0 && tries < 100; ++tries) {
    name_ = temporaryName(target);
    fd_ = ::open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    error_ = errno;
    // The last name tried may be another save's file, which the destructor must not unlink.
    name_.clear();
    return;
  }
  ::flock(fd_, LOCK_EX);
}

TemporaryFile::~TemporaryFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!name_.empty() && !kept_) ::unlink(name_.c_str());
}

void TemporaryFile::takeOwnership(const std::optional<struct stat>& old) {
  if (!old) {
    // umask can be read only by setting it, so it is put back at once; 022 gives 0666 & ~022 =
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
    return;
  }
  // The owner comes before the mode, because changing it can clear the set-user-ID and
  // set-group-ID bits.
  if (::fchown(fd_, old->st_uid, old->st_gid) != 0 && ::fchown(fd_, static_cast<uid_t>(-1), old->st_gid) != 0) {
    // Neither may be kept: the file stays ours.
  }
  ::fchmod(fd_, old->st_mode & 07777);
}

// An unnamed file cannot be renamed, so it is first linked through its /proc entry under a
// temporary name. linkat never replaces an existing file, hence this step before the rename.
bool TemporaryFile::name() {
  if (!name_.empty()) return true;
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  for (int tries = 0; tries < 100; ++tries) {
    const std::string candidate = temporaryName(target_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      name_ = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool TemporaryFile::renameOverTarget() {
  if (!name() || ::rename(name_.c_str(), target_.c_str()) != 0) return false;
  // Set before the folder is flushed: the rename has happened, so false from here can also mean
  // that the new file is in place but not yet durable.
  kept_ = true;
  return syncFolder(folderOf(target_));
}

bool TemporaryFile::keepAs(const std::string& name) {
  if (!this->name()) return false;
  if (::rename(name_.c_str(), name.c_str()) != 0) return false;
  // discard and the destructor go by name_, so it must follow the rename.
  name_ = name;
  kept_ = true;
  return syncFolder(folderOf(target_));
}

void TemporaryFile::discard() {
  kept_ = false;
  if (!name_.empty() && ::unlink(name_.c_str()) == 0) syncFolder(folderOf(target_));
  name_.clear();
}

std::string replaceWholeFile(const SaveTarget& target, std::string_view text) {
  removeStaleTemporaries(target.file);
  TemporaryFile temporary(target.file);
  if (temporary.fd() < 0) return std::strerror(temporary.openError());
  temporary.takeOwnership(target.old);
  // The data is flushed before the rename, or a crash could leave the target's name on incomplete
  // content. target.problem is not looked at here; the caller must have done so.
  if (!writeAll(temporary.fd(), text) || ::fsync(temporary.fd()) != 0) return std::strerror(errno);
  if (!temporary.renameOverTarget()) return std::strerror(errno);
  return {};
}

} // namespace cadhost
