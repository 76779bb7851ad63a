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
#include "cadhost/io/progress_line.h"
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
  impl_->dropStaleSortEntries();
  const Impl& db = *impl_;
  std::string out;
  out.reserve(db.buffer.size() + db.buffer.size() / 8 + 4096);
  writeDrawing(db, out, 0, [](const std::string&) { return true; });
  return out;
}

namespace {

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
  impl_->dropStaleSortEntries();
  const std::string name = file.string();
  const auto failed = [&](const std::string& why) { return name + ": cannot be saved: " + why; };
  const SaveTarget target = findSaveTarget(file, replaceWriteProtected);
  if (!target.problem.empty()) return failed(target.problem);
  // A file that could not be opened again is not written at all.
  std::uint64_t tags = 0;
  for (const Record& record : impl_->records)
    if (!record.erased()) tags += record.count;
  if (const std::uint64_t most = mostTags(); tags > most) return failed(tooManyTags(most));
  removeStaleTemporaries(target.file);

  TemporaryFile temporary(target.file);
  if (temporary.fd() < 0) return failed(std::strerror(temporary.openError()));
  temporary.takeOwnership(target.old);
  std::string piece;
  piece.reserve(kChunk + (64u << 10));
  ProgressLine progress("Saving " + name, impl_->buffer.size());
  std::uint64_t done = 0;
  const auto flush = [&](const std::string& data) {
    progress.update(done += data.size());
    return writeAll(temporary.fd(), data);
  };
  if (!writeDrawing(*impl_, piece, kChunk, flush) || ::fsync(temporary.fd()) != 0)
    return failed(std::strerror(errno));

  const std::string interrupted = interruptedSaveName(target.file);
  if (target.old && target.old->st_nlink > 1) {
    // Until the copy over the file is finished and flushed, the whole new drawing has a name of
    // its own: after a kill in the middle, the next OPEN finds it there.
    if (!temporary.keepAs(interrupted)) return failed(std::strerror(errno));
    if (!copyInPlace(temporary.fd(), target.file))
      return failed(std::string(std::strerror(errno)) + "; the drawing as saved is in " + interrupted);
    temporary.discard();
  } else if (!temporary.renameOverTarget()) {
    return failed(std::strerror(errno));
  } else {
    // The file is whole again: a copy an interrupted save left is of no more use.
    ::unlink(interrupted.c_str());
  }
  impl_->modified = false;
  return {};
}

} // namespace cadhost
