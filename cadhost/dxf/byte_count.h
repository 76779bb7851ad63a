// Counting one byte value in a large text (the line ends of a drawing, to size its tags before
// the load), eight bytes a step: std::count is not vectorised in the default build (-O2).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace cadhost {

inline std::size_t countByte(std::string_view text, char byte) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kLow7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
  const std::uint64_t pattern = kOnes * static_cast<unsigned char>(byte);
  const char* p = text.data();
  const std::size_t size = text.size();
  std::size_t count = 0, i = 0;
  while (i + 8 <= size) {
    // One count per byte lane; a lane holds at most 255 before it is summed.
    std::uint64_t lanes = 0;
    for (int step = 0; step < 255 && i + 8 <= size; ++step, i += 8) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      const std::uint64_t x = word ^ pattern; // a zero byte where the byte matched
      lanes += (~(((x & kLow7) + kLow7) | x) & ~kLow7) >> 7;
    }
    const std::uint64_t pairs = (lanes & kEvenBytes) + ((lanes >> 8) & kEvenBytes);
    count += static_cast<std::size_t>((pairs * 0x0001000100010001ull) >> 48);
  }
  for (; i < size; ++i) count += p[i] == byte;
  return count;
}

} // namespace cadhost
