#include "cadhost/io/progress_line.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <unistd.h>

#include "cadhost/io/terminal_text.h"

namespace cadhost {
namespace {

// Straight to the descriptor, past the transcript's buffer: the line is no part of it.
void writeAll(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Where a progress line stands on the screen now, -1 for nowhere: no object is named, so that
// a line whose destructor a caught fault skipped is still wiped by the next text.
int& lineOnScreen() {
  static int fd = -1;
  return fd;
}

std::chrono::milliseconds& quietTime() {
  static std::chrono::milliseconds quiet{1000};
  return quiet;
}

} // namespace

std::chrono::milliseconds progressQuietTime() { return quietTime(); }
void setProgressQuietTime(std::chrono::milliseconds quiet) { quietTime() = quiet; }

ProgressLine::ProgressLine(std::string what, std::uint64_t total, int fd)
    : ProgressLine(std::move(what), total, fd, progressQuietTime()) {}

ProgressLine::ProgressLine(std::string what, std::uint64_t total, int fd, std::chrono::milliseconds quiet)
    : what_(terminalText(what)), total_(total), fd_(fd), quiet_(quiet), terminal_(fd >= 0 && ::isatty(fd) == 1),
      start_(std::chrono::steady_clock::now()) {}

void wipeProgressLine() {
  int& fd = lineOnScreen();
  if (fd < 0) return;
  writeAll(fd, "\r\x1b[K");
  fd = -1;
}

ProgressLine::~ProgressLine() {
  if (shown_ && lineOnScreen() == fd_) wipeProgressLine();
}

bool ProgressLine::due() {
  if (shown_) return true;
  if (std::chrono::steady_clock::now() - start_ < quiet_) return false;
  std::cout.flush();
  std::fflush(stdout);
  shown_ = true;
  return true;
}

void ProgressLine::show(std::string_view detail) {
  writeAll(fd_, "\r" + what_ + ": " + std::string(detail) + "\x1b[K");
  lineOnScreen() = fd_;
}

void ProgressLine::update(std::uint64_t done) {
  if (!terminal_ || total_ == 0) return;
  const int percent = static_cast<int>(done >= total_ ? 100 : done * 100 / total_);
  if (percent == lastPercent_ || !due()) return;
  lastPercent_ = percent;
  show(std::to_string(percent) + " %");
}

void ProgressLine::updateText(std::string_view detail) {
  if (!terminal_ || detail == lastDetail_ || !due()) return;
  lastDetail_ = detail;
  show(terminalText(detail));
}

} // namespace cadhost
