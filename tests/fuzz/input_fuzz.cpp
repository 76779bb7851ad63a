// Fuzzes the reading of user input: points, handles, command words, selection words, and the
// Latin-1 conversions of the console.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cadhost/app/console.h"
#include "cadhost/editor/input_parser.h"

namespace {

std::string shortest(double v) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

void checkLine(std::string_view line) {
  using namespace cadhost;
  if (const auto point = parsePoint(line)) {
    if (!std::isfinite(point->x) || !std::isfinite(point->y) || !std::isfinite(point->z)) std::abort();
    // What was read writes back to a text that reads back to the same point.
    const auto again = parsePoint(shortest(point->x) + "," + shortest(point->y) + "," + shortest(point->z));
    if (!again || !(*again == *point)) std::abort();
  }
  if (const auto handle = parseHandleInput(line)) {
    if (handle->empty() || handle->size() > 16) std::abort();
    if (parseHandleInput("#" + *handle) != handle) std::abort();
  }
  if (const auto word = parseCommandWord(line)) {
    if (word->name.empty() || word->name.find(' ') != std::string::npos) std::abort();
  }
  const auto selection = parseSelectionInput(line);
  if (selection.hasCorners && selection.kind != SelectionInput::window &&
      selection.kind != SelectionInput::crossing)
    std::abort();
  // Every Latin-1 text survives the trip to UTF-8 and back.
  const std::string latin1(line);
  if (utf8ToLatin1(latin1ToUtf8(latin1)) != latin1) std::abort();
  (void)utf8ToLatin1(line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    checkLine(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return 0;
}
