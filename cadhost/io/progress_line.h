// One line on the terminal that shows how far a long piece of work has come (a load, a save, a
// command's loop). It appears only when standard output is a terminal and the work has taken
// more than a second, and it is wiped when the work ends: a transcript never holds it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace cadhost {

class ProgressLine {
public:
  // Shown on fd (standard output unless a test gives another; -1 for nowhere) after quiet time
  // (progressQuietTime unless given).
  ProgressLine(std::string what, std::uint64_t total, int fd = 1);
  ProgressLine(std::string what, std::uint64_t total, int fd, std::chrono::milliseconds quiet);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Cheap enough to call every few thousand tags.
  void update(std::uint64_t done);
  // For work whose end is not known: what is done so far, in words ("20000 objects read").
  void updateText(std::string_view detail);

private:
  bool due();
  void show(std::string_view detail);

  std::string what_;
  std::uint64_t total_;
  int fd_;
  std::chrono::milliseconds quiet_;
  bool terminal_;
  bool shown_ = false;
  int lastPercent_ = -1;
  std::string lastDetail_;
  std::chrono::steady_clock::time_point start_;
};

// Wipes the progress line that is on the screen, if one is: the transcript's text never runs
// on behind it. The line comes back at its next change.
void wipeProgressLine();

// How long work runs before its line shows: a second, so that quick work shows none. A test at a
// terminal shortens it to see the line of work that it can keep short.
std::chrono::milliseconds progressQuietTime();
void setProgressQuietTime(std::chrono::milliseconds quiet);

} // namespace cadhost
