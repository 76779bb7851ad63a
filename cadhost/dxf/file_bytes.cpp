#include "cadhost/dxf/file_bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "cadhost/dxf/byte_count.h"
#include "cadhost/dxf/side_by_side.h"

namespace cadhost {

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this == &other) return *this;
  const bool text = other.read_ == nullptr;
  text_ = std::move(other.text_);
  read_ = std::move(other.read_);
  view_ = text ? std::string_view(text_) : other.view_;
  lineFeedsBefore_ = std::move(other.lineFeedsBefore_);
  other.view_ = {};
  other.lineFeedsBefore_.clear();
  return *this;
}

namespace {

constexpr std::size_t kPiece = FileBytes::kPieceBytes;

// Reads count bytes from the file's offset from (a piece's start) into data, and the LF bytes of
// each piece into lineFeeds (one a piece): 0 when done, else the errno, or -1 where the file ended
// first. Each piece is counted right after its copy, while it is still in the cache: the load then
// needs no pass of its own to size its tags or to find where to split the text.
int readRange(int fd, char* data, std::size_t from, std::size_t count, std::size_t* lineFeeds) {
  std::size_t done = 0;
  while (done < count) {
    const std::size_t piece = std::min(kPiece, count - done);
    std::size_t got = 0;
    while (got < piece) {
      const ssize_t n = ::pread(fd, data + done + got, piece - got, static_cast<off_t>(from + done + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return n < 0 ? errno : -1;
      got += static_cast<std::size_t>(n);
    }
    *lineFeeds++ = countByte(std::string_view(data + done, piece), '\n');
    done += piece;
  }
  return 0;
}

// A large file is read in parts side by side: the copy from the page cache and the faults of the
// new pages take most of a read and run on as many cores as there are parts (of
// FileBytes::kPartBytes or more).
constexpr std::size_t kMostParts = 4;

// Reads the whole range into data, in parts where it is large, counting the LF bytes of each
// piece into lineFeeds; 0 or what readRange says.
int readInParts(int fd, char* data, std::size_t size, std::size_t partBytes, std::size_t* lineFeeds) {
  const std::size_t parts = std::min(kMostParts, size / std::max<std::size_t>(partBytes, 1));
  if (parts < 2) return readRange(fd, data, 0, size, lineFeeds);
  // The parts meet at piece borders, so that each piece is counted by one thread.
  std::vector<std::size_t> borders{0};
  for (std::size_t i = 1; i < parts; ++i) {
    const std::size_t at = size / parts * i / kPiece * kPiece;
    if (at > borders.back() && at < size) borders.push_back(at);
  }
  borders.push_back(size);
  std::vector<int> results(borders.size() - 1, 0);
  const auto readPart = [&](std::size_t part) {
    results[part] = readRange(fd, data + borders[part], borders[part], borders[part + 1] - borders[part],
                              lineFeeds + borders[part] / kPiece);
  };
  runSideBySide(borders.size() - 1, readPart);
  for (const int result : results)
    if (result != 0) return result;
  return 0;
}

} // namespace

FileBytes FileBytes::read(const std::filesystem::path& file, std::string& error, std::size_t partBytes) {
  FileBytes bytes;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return bytes;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return bytes;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  // A NUL after the last byte, as a string has one: nothing that looks for the end of a value
  // can run past the file.
  auto data = std::make_unique_for_overwrite<char[]>(size + 1);
  data[size] = '\0';
  // One count a piece, then the counts before each piece.
  std::vector<std::size_t> lineFeeds(size / kPiece + 2, 0);
  const int result = readInParts(fd, data.get(), size, partBytes, lineFeeds.data() + 1);
  ::close(fd);
  if (result != 0) {
    error = result > 0 ? std::strerror(result) : "the file became shorter while it was read";
    return bytes;
  }
  bytes.read_ = std::move(data);
  bytes.view_ = std::string_view(bytes.read_.get(), size);
  for (std::size_t i = 1; i < lineFeeds.size(); ++i) lineFeeds[i] += lineFeeds[i - 1];
  bytes.lineFeedsBefore_ = std::move(lineFeeds);
  return bytes;
}

} // namespace cadhost
