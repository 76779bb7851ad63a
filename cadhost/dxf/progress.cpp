/*
 * Redraws a percentage in place on one terminal line, only when the whole percent changes, and
 * erases it on destruction.
 */
#include "cadhost/dxf/progress.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

#include "cadhost/io/terminal_text.h"
#include "cadhost/dxf/writer.h"

namespace cadhost {

ProgressLine::ProgressLine(std::string what, std::uint64_t total, int fd, std::chrono::milliseconds quiet)
    : what_(terminalText(what)), total_(total), fd_(fd), quiet_(quiet), terminal_(::isatty(fd) == 1),
      start_(std::chrono::steady_clock::now()) {}

ProgressLine::~ProgressLine() {
  if (shown_) writeAll(fd_, "\r\x1b[K");
}

void ProgressLine::update(std::uint64_t done) {
  if (!terminal_ || total_ == 0) return;
  const int percent = static_cast<int>(done >= total_ ? 100 : done * 100 / total_);
  if (percent == lastPercent_) return;
  if (!shown_) {
    // Returns before lastPercent_ is set, so a later call with the same percent can still show the
    // line.
    if (std::chrono::steady_clock::now() - start_ < quiet_) return;
    // Buffered output goes out first; flushed later, it would land on the progress line.
    std::cout.flush();
    std::fflush(stdout);
    shown_ = true;
  }
  lastPercent_ = percent;
  writeAll(fd_, "\r" + what_ + ": " + std::to_string(percent) + " %\x1b[K");
}

} // namespace cadhost
