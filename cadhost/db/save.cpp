// Saving a drawing: every live record's tags in file order, then an atomic replacement of the file.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cadhost/db/database_impl.h"
#include "cadhost/dxf/progress.h"
#include "cadhost/dxf/writer.h"

namespace cadhost {

namespace {

void appendRecord(std::string& out, const Database::Impl& db, std::uint32_t id) {
  if (db.records[id].erased()) return;
  appendTags(out, db.recordTags(id), db.format, db.buffer);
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

std::string Database::save(const std::filesystem::path& file) const {
  const std::string name = file.string();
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
  std::string piece;
  piece.reserve(kChunk + (64u << 10));
  ProgressLine progress("Saving " + name, impl_->buffer.size());
  std::uint64_t done = 0;
  const auto flush = [&](const std::string& data) {
    progress.update(done += data.size());
    return writeAll(fd, data);
  };
  const bool written = writeDrawing(*impl_, piece, kChunk, flush) && ::fsync(fd) == 0;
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
