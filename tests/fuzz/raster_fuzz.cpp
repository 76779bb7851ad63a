// Fuzzes raster probing on any file: it is refused with a message that names the file or gives
// a positive size in the format its first bytes announce; a small TIFF that converts becomes a
// PNG of the same size (the plot's path). stb's reader is built into the target with the fuzz
// instrumentation (stb_image_instrumented.c); libtiff is the system's, driven without coverage.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <stb_image.h>

#include "cadhost/raster/raster_file.h"
#include "tests/fuzz/input_file.h"

namespace {

using cadhost::RasterFormat;

bool announces(std::string_view head, RasterFormat format) {
  switch (format) {
  case RasterFormat::tiff: return head.starts_with("II") || head.starts_with("MM");
  case RasterFormat::png: return head.starts_with("\x89PNG");
  case RasterFormat::jpeg: return head.starts_with("\xFF\xD8\xFF");
  case RasterFormat::bmp: return head.starts_with("BM");
  }
  return false;
}

// The conversion decodes every pixel: only for sizes a fuzz run can afford.
constexpr long long kMaxConvertedPixels = 1 << 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cadhost;
  const auto& path = fuzzinput::writeInput("raster", data, size);
  const RasterProbe probe = probeRaster(path);
  if (!probe.size) {
    if (probe.error.find(path.string()) == std::string::npos) std::abort();
    return 0;
  }
  const RasterSize& found = *probe.size;
  if (found.width <= 0 || found.height <= 0 || !probe.error.empty()) std::abort();
  if (!announces(std::string_view(reinterpret_cast<const char*>(data), size), found.format)) std::abort();
  if (found.format != RasterFormat::tiff || static_cast<long long>(found.width) * found.height > kMaxConvertedPixels)
    return 0;
  const auto png = tiffAsPng(path);
  if (!png) return 0;
  int width = 0, height = 0, components = 0;
  if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(png->data()), static_cast<int>(png->size()), &width,
                             &height, &components) ||
      width != found.width || height != found.height)
    std::abort();
  return 0;
}
