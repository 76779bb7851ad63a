#include "cadhost/dxf/file_bytes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cadhost/dxf/huge_pages.h"

namespace cadhost {

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this == &other) return *this;
  const bool text = other.read_ == nullptr;
  text_ = std::move(other.text_);
  read_ = std::move(other.read_);
  view_ = text ? std::string_view(text_) : other.view_;
  other.view_ = {};
  return *this;
}

FileBytes FileBytes::read(const std::filesystem::path& file, std::string& error) {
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
  preferHugePages(data.get(), size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, data.get() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? std::strerror(errno) : "the file became shorter while it was read";
      ::close(fd);
      return bytes;
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.read_ = std::move(data);
  bytes.view_ = std::string_view(bytes.read_.get(), size);
  return bytes;
}

} // namespace cadhost
