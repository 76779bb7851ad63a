// Fuzzes cadhost's command line: the input, split at NUL bytes, is the list of arguments. Either
// it is refused with a message or every option it sets holds a name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cadhost/app/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i)
    if (data[i] == 0) arguments.emplace_back();
    else arguments.back() += static_cast<char>(data[i]);
  if (size == 0) arguments.clear();
  const cadhost::ParsedOptions parsed = cadhost::parseProgramOptions(arguments);
  if (!parsed.options) {
    if (parsed.error.empty()) std::abort();
    return 0;
  }
  const cadhost::ProgramOptions& o = *parsed.options;
  for (const auto* path : {&o.drawing, &o.script, &o.saveAs, &o.registry})
    if (*path && (*path)->empty()) std::abort();
  for (const auto& module : o.modules)
    if (module.empty()) std::abort();
  return 0;
}
