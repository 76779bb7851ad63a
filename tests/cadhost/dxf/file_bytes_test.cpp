// A file read in parts side by side holds every byte where the file has it, and counts its line
// feeds once, whatever the number of parts and wherever their borders fall.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "cadhost/dxf/file_bytes.h"
#include "dxf_test_support.h"

namespace {

TEST(FileBytes, PartsReadSideBySideHoldTheWholeFile) {
  // A value for each byte that differs from its neighbours', so that a part read to the wrong
  // place shows; the sizes give one to four parts with a short last one.
  constexpr std::size_t kPart = 3u << 20;
  for (const std::size_t size : {kPart - 1, 2 * kPart + 12345, 4 * kPart + 1, 9 * kPart + 7}) {
    SCOPED_TRACE(size);
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 2654435761u) >> 13);
    const auto file = dxftest::scratchFolder() / "parts.bin";
    {
      std::ofstream out(file, std::ios::binary);
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      ASSERT_TRUE(out.good());
    }
    std::string error;
    const auto bytes = cadhost::FileBytes::read(file, error, kPart);
    ASSERT_EQ(error, "");
    ASSERT_EQ(bytes.size(), size);
    EXPECT_TRUE(bytes.view() == text); // not printed: megabytes
    EXPECT_EQ(bytes.view().data()[size], '\0');
    EXPECT_EQ(bytes.lineFeeds(), static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    std::filesystem::remove(file);
  }
}

} // namespace
