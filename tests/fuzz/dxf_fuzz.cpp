// Fuzzes the DXF reader: any input is either refused with a message or read losslessly, and a
// drawing read can be walked, changed and written again into a file that reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cadhost/db/database.h"
#include "tests/fuzz/drawing_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cadhost;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto result = Database::parse(text, "fuzz.dxf");
  if (!result.drawing) {
    if (result.error.rfind("fuzz.dxf", 0) != 0) std::abort(); // every refusal names the file
    return 0;
  }
  if (result.drawing->serialize() != text) std::abort();
  fuzzdrawing::walkAndChange(*result.drawing);
  // What was changed still reads back.
  if (!Database::parse(result.drawing->serialize(), "again.dxf").drawing) std::abort();
  return 0;
}
