#include "cadhost/dxf/file_bytes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cadhost {

FileBytes::FileBytes(FileBytes&& other) noexcept { *this = std::move(other); }

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this == &other) return *this;
  release();
  const bool owned = other.mapped_ == nullptr;
  text_ = std::move(other.text_);
  mapped_ = other.mapped_;
  view_ = owned ? std::string_view(text_) : other.view_;
  other.mapped_ = nullptr;
  other.view_ = {};
  return *this;
}

FileBytes::~FileBytes() { release(); }

void FileBytes::release() {
  if (mapped_) ::munmap(mapped_, view_.size());
  mapped_ = nullptr;
  view_ = {};
}

FileBytes FileBytes::map(const std::filesystem::path& file, std::string& error) {
  FileBytes bytes;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return bytes;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = ::fstat(fd, &info) != 0 ? std::strerror(errno) : "not a regular file";
    ::close(fd);
    return bytes;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  if (size == 0) {
    ::close(fd);
    return bytes;
  }
  // MAP_POPULATE maps every page at once instead of one fault a page.
  void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  const int mapError = errno;
  ::close(fd);
  if (at == MAP_FAILED) {
    error = std::strerror(mapError);
    return bytes;
  }
  ::madvise(at, size, MADV_SEQUENTIAL);
  bytes.mapped_ = at;
  bytes.view_ = std::string_view(static_cast<const char*>(at), size);
  return bytes;
}

} // namespace cadhost
