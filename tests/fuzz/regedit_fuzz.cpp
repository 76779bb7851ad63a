// The registry file reader on any bytes: it refuses or reads without fault, and what it reads
// is written so that reading it again gives the same registry.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cadhost/registry/regedit_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cadhost::registry;
  const ParsedRegistry first = parseRegedit(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!first.registry) {
    if (first.errorLine < 1 || first.error.empty()) __builtin_trap();
    return 0;
  }
  const std::string written = writeRegedit(*first.registry);
  const ParsedRegistry again = parseRegedit(written);
  if (!again.registry || !(*again.registry == *first.registry)) __builtin_trap();
  return 0;
}
