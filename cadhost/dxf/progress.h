// One line on the terminal that shows how far a long load or save has come. It appears only when
// standard output is a terminal and the work has taken more than a second, and it is wiped when the
// work ends: a script's transcript never holds it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace cadhost {

class ProgressLine {
public:
  // Shown on fd (standard output unless a test gives another) after quiet time.
  ProgressLine(std::string what, std::uint64_t total, int fd = 1,
               std::chrono::milliseconds quiet = std::chrono::milliseconds(1000));
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Cheap enough to call every few thousand tags.
  void update(std::uint64_t done);

private:
  std::string what_;
  std::uint64_t total_;
  int fd_;
  std::chrono::milliseconds quiet_;
  bool terminal_;
  bool shown_ = false;
  int lastPercent_ = -1;
  std::chrono::steady_clock::time_point start_;
};

} // namespace cadhost
