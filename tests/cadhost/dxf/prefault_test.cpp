// Faulting in an array's pages on helper threads leaves what is in it alone: what was written
// before, and what its owner writes from the front while the helpers run.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "cadhost/dxf/prefault.h"

namespace {

TEST(Prefault, KeepsWhatIsWrittenBeforeAndWhile) {
  constexpr std::size_t kWords = (cadhost::Prefault::kLeast * 3 + 12345) / sizeof(std::uint64_t);
  const auto words = std::make_unique_for_overwrite<std::uint64_t[]>(kWords);
  const auto value = [](std::size_t i) { return i * 0x9E3779B97F4A7C15ull; };
  constexpr std::size_t kBefore = 1000; // written before, on the pages of the first chunk
  for (std::size_t i = 0; i < kBefore; ++i) words[i] = value(i);
  {
    // Not at a page's start, as a vector's storage is not.
    cadhost::Prefault pages(words.get() + 3, (kWords - 3) * sizeof(std::uint64_t));
    for (std::size_t i = kBefore; i < kWords; ++i) words[i] = value(i);
  }
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < kWords; ++i) wrong += words[i] != value(i);
  EXPECT_EQ(wrong, 0u);
}

} // namespace
