// Faults in the pages of a large array on helper threads while its owner fills it from the front,
// as a load fills its tags: each new page costs a fault and its clearing, which then run on
// several cores ahead of the writer instead of one by one in its way.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace cadhost {

class Prefault {
public:
  // Arrays below a few megabytes are left to fault as they are written.
  static constexpr std::size_t kLeast = 16u << 20;
  // The range must stay mapped until the object is gone; the pages' contents are not changed.
  Prefault(void* start, std::size_t bytes);
  ~Prefault(); // waits for the helpers, which leave the chunks they have not begun
  // Faults the rest on this thread too, and waits until every page is in.
  void finish();
  Prefault(const Prefault&) = delete;
  Prefault& operator=(const Prefault&) = delete;

private:
  void faultChunks();

  char* from_ = nullptr; // first whole page
  std::size_t chunks_ = 0;
  std::size_t lastBytes_ = 0; // of the last chunk
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false}; // the system cannot prefault: the writer faults the rest
  std::vector<std::jthread> helpers_;
};

} // namespace cadhost
