/*
 * Converts between state.result, whose origin is the image's lower-left corner, and six lines of
 * text that give the centre of the upper-left pixel, with V pointing down. Writing builds the text
 * first and passes it to replaceFile. Reading loads the file within a size limit and lets
 * parseWorldFileText undo the conversion. Both need state.pixelHeight set beforehand, since a
 * different height moves the image along V.
 */
#include "files/world_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/atomic_file.h"
#include "files/file_errors.h"
#include "files/text_format.h"
#include "files/world_file_parse.h"
#include "host/identity.h"
#include "host/latin1.h"
#include "platform/windows.h"

namespace {

// GDAL's own precision: six decimals put a drawing in degrees with one-second pixels four pixels off.
constexpr const char* kNumberLine = "%.10f\n";
constexpr auto kUnreadable = latin1("TFW Datei nicht lesbar!");
constexpr auto kNotWritten = latin1("World-Datei konnte nicht geschrieben werden!");

// A value that rounds to zero is written as zero, without a sign.
void appendNumber(std::string& text, double value) {
  const std::size_t at = text.size();
  appendFormat(text, kNumberLine, value);
  // For -1e-12 the format gives -0.0000000000; no digit from 1 to 9 follows at, so the sign goes.
  // Searching from at keeps earlier numbers out of the test.
  if (text[at] == '-' && text.find_first_of("123456789", at) == std::string::npos) text.erase(at, 1);
}

// The whole file, or false with error set.
bool readSmallFile(const char* path, std::string& text, int& error) {
  // O_NONBLOCK keeps the open from waiting on a pipe that has no writer; the fstat check below
  // then refuses it.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    return false;
  }
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0;
  if (!ok) error = errno;
  if (ok && !S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? EISDIR : kNotARegularFile;
    ok = false;
  }
  char buffer[4096];
  while (ok) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
      ok = false;
    } else if (got == 0) {
      break;
    } else {
      text.append(buffer, static_cast<std::size_t>(got));
      // Tested after each block, so at most one buffer beyond the limit is ever held.
      if (text.size() > kLargestWorldFile) {
        error = EFBIG;
        ok = false;
      }
    }
  }
  ::close(fd);
  return ok;
}

} // namespace

bool writeWorldFile(const TransformState& state, const char* path) {
  if (path == nullptr) return false;
  const ImagePlacement& p = state.result;
  const double H = state.pixelHeight;
  // The centre of the upper-left pixel, evaluated in this order.
  const double centreX = ((p.vVector.x * H + p.origin.x) + 0.5 * p.uVector.x) - 0.5 * p.vVector.x;
  const double centreY = ((p.vVector.y * H + p.origin.y) + 0.5 * p.uVector.y) - 0.5 * p.vVector.y;
  std::string text;
  // V is negated because the file's rows run downwards. In the example above, -p.vVector.x is a
  // negative zero, whose sign appendNumber removes.
  for (double value : {p.uVector.x, p.uVector.y, -p.vVector.x, -p.vVector.y, centreX, centreY})
    appendNumber(text, value);
  int error = 0;
  if (replaceFile(path, text, error)) return true;
  showFileError(kNotWritten, path, error, kOldFileKept);
  return false;
}

bool readWorldFile(TransformState& state, const char* path) {
  if (path == nullptr) return false;
  std::string text;
  int error = 0;
  if (!readSmallFile(path, text, error)) {
    showFileError(kUnreadable, path, error);
    return false;
  }
  // The parser changes state.result only on success and gives no error number, so the box below
  // shows the headline alone.
  if (!parseWorldFileText(text, state.pixelHeight, state.result)) {
    MessageBoxA(nullptr, kUnreadable, kProductName, MB_OK | MB_ICONHAND);
    return false;
  }
  // Set last, so that a failed read leaves the earlier result and its origin mark together.
  state.resultOrigin = ResultOrigin::worldFile;
  return true;
}
