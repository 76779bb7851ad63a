// Saving a drawing: every live record's tags in file order, then an atomic replacement of the
// file (or, for a file with other hard links, a rewrite in place from a complete copy).
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cadhost/db/database_impl.h"
#include "cadhost/db/save_target.h"
#include "cadhost/dxf/writer.h"

namespace cadhost {

namespace {

void appendRecord(std::string& out, const Database::Impl& db, std::uint32_t id) {
  if (db.records[id].erased()) return;
  for (const Tag& tag : db.recordTags(id)) appendTag(out, tag);
}

// The whole text in file order, handed to flush in pieces of about chunk bytes (all at once when
// chunk is 0), so that saving a large drawing needs no second copy of it in memory.
template <typename Flush>
bool writeDrawing(const Database::Impl& db, std::string& out, std::size_t chunk, Flush flush) {
  const auto record = [&](std::uint32_t id) {
    appendRecord(out, db, id);
    if (chunk == 0 || out.size() < chunk) return true;
    const bool ok = flush(out);
    out.clear();
    return ok;
  };
  out.append(db.prefix);
  if (db.preamble && !record(*db.preamble)) return false;
  for (const Section& section : db.sections) {
    if (!record(section.head)) return false;
    for (const std::uint32_t id : section.body)
      if (!record(id)) return false;
    if (!record(section.end)) return false;
  }
  if (!record(db.eof)) return false;
  out.append(db.trailer);
  return flush(out);
}

constexpr std::size_t kChunk = 1u << 20;

} // namespace

std::string Database::serialize() const {
  const Impl& db = *impl_;
  std::string out;
  out.reserve(db.buffer.size() + db.buffer.size() / 8 + 4096);
  writeDrawing(db, out, 0, [](const std::string&) { return true; });
  return out;
}

namespace {

// The file a drawing is written to first: unnamed where the file system allows (nothing is
// left behind if the process is killed), else named beside the target; locked while it is
// written, so that another save does not take it for a leftover. Closed, and removed unless
// it was renamed or kept, when the object goes.
class TemporaryFile {
public:
  explicit TemporaryFile(const std::filesystem::path& target) : target_(target) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    for (int tries = 0; fd_ < 0 && tries < 100; ++tries) {
      name_ = temporaryName(target);
      fd_ = ::open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
      error_ = errno;
      name_.clear();
      return;
    }
    ::flock(fd_, LOCK_EX);
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty() && !kept_) ::unlink(name_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_; }
  int openError() const { return error_; }

  // Gives an unnamed file its name beside the target. False with errno set on failure.
  bool name() {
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
  // Puts the file in the target's place. False with errno set on failure.
  bool renameOverTarget() {
    if (!name()) return false;
    if (::rename(name_.c_str(), target_.c_str()) != 0) return false;
    kept_ = true;
    return true;
  }
  // Leaves the named file there (it holds the only whole copy of the drawing).
  const std::string& keep() {
    kept_ = name();
    return name_;
  }

private:
  std::filesystem::path target_;
  std::string name_; // empty while unnamed
  int fd_ = -1;
  int error_ = 0;
  bool kept_ = false;
};

// The file gets the owner, group and permissions of the one it replaces, as far as this process
// may give them (the group alone where the owner cannot be kept); a new file the usual ones.
void takeOwnership(int fd, const std::optional<struct stat>& old) {
  if (!old) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    return;
  }
  if (::fchown(fd, old->st_uid, old->st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0) {
    // Neither may be kept: the file stays ours.
  }
  ::fchmod(fd, old->st_mode & 07777);
}

// Writes what the temporary file holds over the target itself, for a file with other hard
// links, which a rename would part from it. False with errno set on failure.
bool copyInPlace(int from, const std::filesystem::path& target) {
  const int to = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (to < 0) return false;
  bool ok = ::lseek(from, 0, SEEK_SET) == 0;
  std::string block(kChunk, '\0');
  off_t size = 0;
  while (ok) {
    const ssize_t n = ::read(from, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = writeAll(to, std::string_view(block.data(), static_cast<std::size_t>(n)));
    size += n;
  }
  ok = ok && ::ftruncate(to, size) == 0 && ::fsync(to) == 0;
  const int error = errno;
  if (::close(to) != 0 && ok) return false;
  errno = error;
  return ok;
}

} // namespace

std::string Database::save(const std::filesystem::path& file, bool replaceWriteProtected) const {
  const std::string name = file.string();
  const auto failed = [&](const std::string& why) { return name + ": cannot be saved: " + why; };
  const SaveTarget target = findSaveTarget(file, replaceWriteProtected);
  if (!target.problem.empty()) return failed(target.problem);
  removeStaleTemporaries(target.file);

  TemporaryFile temporary(target.file);
  if (temporary.fd() < 0) return failed(std::strerror(temporary.openError()));
  takeOwnership(temporary.fd(), target.old);
  std::string piece;
  piece.reserve(kChunk + (64u << 10));
  if (!writeDrawing(*impl_, piece, kChunk, [&](const std::string& data) { return writeAll(temporary.fd(), data); }) ||
      ::fsync(temporary.fd()) != 0)
    return failed(std::strerror(errno));

  if (target.old && target.old->st_nlink > 1) {
    if (!copyInPlace(temporary.fd(), target.file)) {
      const std::string reason = std::strerror(errno);
      const std::string& whole = temporary.keep();
      return failed(reason + (whole.empty() ? std::string() : "; the drawing as saved is in " + whole));
    }
  } else if (!temporary.renameOverTarget()) {
    return failed(std::strerror(errno));
  }
  const std::filesystem::path folder = target.file.has_parent_path() ? target.file.parent_path() : ".";
  if (!syncFolder(folder)) return name + ": saved, but its folder could not be flushed: " + std::strerror(errno);
  impl_->modified = false;
  return {};
}

} // namespace cadhost
