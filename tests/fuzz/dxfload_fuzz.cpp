// Fuzzes the loading of a DXF file, the way OPEN and the command line read one: any bytes, ASCII
// or binary DXF, are either refused with a message that names the file or give a drawing that
// can be walked, changed and written into a file that reads back. Its seeds are binary DXF files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cadhost/db/database.h"
#include "tests/fuzz/drawing_checks.h"
#include "tests/fuzz/input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cadhost;
  const auto& path = fuzzinput::writeInput("load.dxf", data, size);
  auto result = Database::load(path);
  if (!result.drawing) {
    if (result.error.rfind(path.string(), 0) != 0) std::abort();
    return 0;
  }
  fuzzdrawing::walkChangeAndReread(*result.drawing);
  return 0;
}
