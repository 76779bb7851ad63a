// The line-end count that sizes a load agrees with a plain count wherever the matches fall: at
// the edges of the eight-byte steps and of the 255-step lanes, and for bytes with the high bit set.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "cadhost/dxf/byte_count.h"

namespace {

TEST(CountByte, AgreesWithAPlainCount) {
  std::mt19937 random(7);
  const std::size_t lengths[] = {0, 1, 7, 8, 9, 15, 16, 17, 255 * 8 - 1, 255 * 8, 255 * 8 + 1, 255 * 8 * 3 + 5, 100000};
  const char bytes[] = {'\n', '\r', '\0', '\x80', '\xFF', '\x7F'};
  for (const char byte : bytes)
    for (const std::size_t length : lengths)
      for (const int density : {0, 1, 8, 100}) { // per cent of bytes that match
        std::string text(length, 'a');
        for (char& c : text)
          if (static_cast<int>(random() % 100) < density) c = byte;
          else if (random() % 4 == 0) c = static_cast<char>(random()); // neighbours of every value
        SCOPED_TRACE(::testing::Message() << "byte " << int(static_cast<unsigned char>(byte)) << ", length "
                                          << length << ", density " << density);
        EXPECT_EQ(cadhost::countByte(text, byte), static_cast<std::size_t>(std::count(text.begin(), text.end(), byte)));
      }
}

} // namespace
