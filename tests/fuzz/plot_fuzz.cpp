// Fuzzes PLOT's scene and SVG writer on a drawing read from the input (DXF text): whatever the
// drawing holds, the SVG is one well-formed document of XML characters, as a browser needs it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cadhost/db/database.h"
#include "cadhost/plot/plot_drawing.h"
#include "cadhost/plot/svg_scene.h"

namespace {

// XML 1.0 allows no C0 control but tab, line feed and carriage return, and a document ends
// with the element it began.
bool xmlCharacters(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return false;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cadhost;
  auto loaded = Database::parse(std::string(reinterpret_cast<const char*>(data), size), "plot.dxf");
  if (!loaded.drawing) return 0;
  const std::vector<TemporaryVector> temporary{{{0, 0, 0}, {1, 1, 0}, 1, true}};
  const std::string svg = renderSvg(sceneOfDrawing(*loaded.drawing, "plot.dxf", temporary));
  const auto open = svg.find("<svg");
  const auto close = svg.rfind("</svg>");
  if (open == std::string::npos || close == std::string::npos || close < open) std::abort();
  if (svg.find("<svg", open + 1) != std::string::npos) std::abort();
  if (!xmlCharacters(svg)) std::abort();
  return 0;
}
