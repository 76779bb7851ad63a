#include "host/banner.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "host/identity.h"
#include "host/latin1.h"

namespace {

constexpr const char kTitleLine[] = "\n                TARVELIN 3.0 AC2004 \n";
constexpr auto kRightsLine = latin1("\n          © Velmora-Software, alle Rechte vorbehalten\n");
constexpr auto kHintLine =
    latin1("\nEine Liste der verfügbaren Funktionen können Sie mit dem Befehl:Tarvelin? aufrufen\n");

// "\n", four spaces, the maker's web address, "\n", and the terminating zero.
constexpr std::string_view kWebAddress = kMakerWebAddress;
constexpr std::string_view kWebIndent = "\n    ";
using WebLine = std::array<char, kWebIndent.size() + kWebAddress.size() + 2>;

// The 2 in WebLine's size is the newline and the terminating zero, so at finishes exactly on the
// last index.
constexpr WebLine makeWebLine() {
  WebLine line{};
  std::size_t at = 0;
  for (char c : kWebIndent) line[at++] = c;
  for (char c : kWebAddress) line[at++] = c;
  line[at++] = '\n';
  line[at] = '\0';
  return line;
}

constexpr WebLine kWebLine = makeWebLine();

} // namespace

constinit const char* const kBannerLines[5] = {kTitleLine, kRightsLine.c_str(), kWebLine.data(),
                                               kHintLine.c_str(), nullptr};
