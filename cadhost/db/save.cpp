// Writing a drawing: every live record's tags as they are, then an atomic replacement of the file.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cadhost/db/database_impl.h"

namespace cadhost {

namespace {

void appendTag(std::string& out, const Tag& tag) {
  out.append(tag.codeData, tag.codeSize);
  out.append((tag.lineEnds & Tag::kCodeCrLf) ? "\r\n" : "\n");
  out.append(tag.valueData, tag.valueSize);
  if ((tag.lineEnds & Tag::kValueNoLineEnd) == 0) out.append((tag.lineEnds & Tag::kValueCrLf) ? "\r\n" : "\n");
}

void appendRecord(std::string& out, const Database::Impl& db, std::uint32_t id) {
  if (db.records[id].erased()) return;
  for (const Tag& tag : db.recordTags(id)) appendTag(out, tag);
}

bool writeAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

} // namespace

std::string Database::serialize() const {
  const Impl& db = *impl_;
  std::string out;
  out.reserve(db.buffer.size() + db.buffer.size() / 8 + 4096);
  out.append(db.prefix);
  if (db.preamble) appendRecord(out, db, *db.preamble);
  for (const Section& section : db.sections) {
    appendRecord(out, db, section.head);
    for (const std::uint32_t id : section.body) appendRecord(out, db, id);
    appendRecord(out, db, section.end);
  }
  appendRecord(out, db, db.eof);
  out.append(db.trailer);
  return out;
}

std::string Database::save(const std::filesystem::path& file) const {
  const std::string name = file.string();
  const std::string data = serialize();
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return name + ": cannot be saved: " + std::strerror(errno);
  // mkstemp makes the file private; a drawing keeps the permissions of the file it replaces, or
  // gets the usual ones.
  struct stat old {};
  if (::stat(name.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    ::fchmod(fd, old.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  const bool written = writeAll(fd, data) && ::fsync(fd) == 0;
  const int writeError = errno;
  if (::close(fd) != 0 || !written) {
    ::unlink(temporary.c_str());
    return name + ": cannot be saved: " + std::strerror(written ? errno : writeError);
  }
  if (::rename(temporary.c_str(), name.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(temporary.c_str());
    return name + ": cannot be saved: " + std::strerror(renameError);
  }
  impl_->modified = false;
  return {};
}

} // namespace cadhost
