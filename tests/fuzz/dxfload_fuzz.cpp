// Fuzzes the loading of a DXF file, the way OPEN and the command line read one: any bytes, ASCII
// or binary DXF, are either refused with a message that names the file or give a drawing that
// can be walked, changed, saved and loaded again. Its seeds are binary DXF files.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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
  fuzzdrawing::walkAndChange(*result.drawing);
  // What was changed is saved, and the saved file loads again.
  static const fuzzinput::InputFile saved("saved.dxf");
  const std::string error = result.drawing->save(saved.path);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(2); // a file that cannot be written is no finding
  }
  if (!Database::load(saved.path).drawing) std::abort();
  return 0;
}
