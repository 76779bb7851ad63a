#include "cadhost/raster/raster_pyramid.h"

#include <stb_image.h>
#include <vips/vips.h>

#include <algorithm>
#include <list>
#include <map>
#include <mutex>
#include <tuple>

#include "cadhost/raster/raster_file.h"
#include "cadhost/raster/tiff_strips.h"

namespace cadhost {
namespace {

struct Unref {
  void operator()(VipsImage* image) const { g_object_unref(image); }
};
using Image = std::unique_ptr<VipsImage, Unref>;

// Warnings of libvips and its loaders (an unknown TIFF tag, a short file) would go to standard
// error; cadhost says itself what it cannot show.
void quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

bool vipsReady() {
  static const bool ready = [] {
    if (VIPS_INIT("cadhost") != 0) return false;
    g_log_set_handler("VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE), quiet, nullptr);
    // The operation cache holds decoded regions; bounded so that a huge scan costs no more.
    vips_cache_set_max_mem(std::size_t{96} << 20);
    vips_cache_set_max(100);
    vips_cache_set_max_files(16);
    return true;
  }();
  return ready;
}

std::string vipsError() {
  std::string text = vips_error_buffer();
  vips_error_clear();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text.empty() ? "libvips cannot read it" : text;
}

// A step of a pipeline: the new image, or null (the reason stays in libvips's error buffer).
template <typename Step>
Image then(const Image& in, Step step) {
  VipsImage* out = nullptr;
  if (!in || step(in.get(), &out) != 0) return nullptr;
  return Image(out);
}

// Pixels that a PNG holds: CMYK and Lab as sRGB, at most four bands, 8 or 16 bits.
Image displayable(Image in) {
  const VipsInterpretation interpretation = vips_image_get_interpretation(in.get());
  if (interpretation == VIPS_INTERPRETATION_CMYK || interpretation == VIPS_INTERPRETATION_LAB ||
      interpretation == VIPS_INTERPRETATION_LABS || interpretation == VIPS_INTERPRETATION_XYZ)
    in = then(in, [](VipsImage* i, VipsImage** o) { return vips_colourspace(i, o, VIPS_INTERPRETATION_sRGB, nullptr); });
  if (in && vips_image_get_bands(in.get()) > 4)
    in = then(in, [](VipsImage* i, VipsImage** o) { return vips_extract_band(i, o, 0, "n", 3, nullptr); });
  if (in && vips_image_get_format(in.get()) != VIPS_FORMAT_UCHAR && vips_image_get_format(in.get()) != VIPS_FORMAT_USHORT)
    in = then(in, [](VipsImage* i, VipsImage** o) { return vips_cast_uchar(i, o, nullptr); });
  return in;
}

// The image made smaller by a factor, box-averaged; never below one pixel along an axis.
Image shrunk(const Image& in, int factor) {
  if (factor == 1) return then(in, [](VipsImage* i, VipsImage** o) { return vips_copy(i, o, nullptr); });
  const double h = std::min(factor, vips_image_get_width(in.get()));
  const double v = std::min(factor, vips_image_get_height(in.get()));
  return then(in, [h, v](VipsImage* i, VipsImage** o) { return vips_shrink(i, o, h, v, nullptr); });
}

std::optional<std::string> png(const Image& image) {
  void* bytes = nullptr;
  std::size_t length = 0;
  if (!image || vips_pngsave_buffer(image.get(), &bytes, &length, "compression", 3, nullptr) != 0) {
    vips_error_clear();
    return std::nullopt;
  }
  std::string out(static_cast<const char*>(bytes), length);
  g_free(bytes);
  return out;
}

constexpr std::size_t kCachedTiles = 96;

// libvips reads BMP only through ImageMagick, which Debian's build may lack: stb decodes it.
Image bmpImage(const std::filesystem::path& file) {
  int width = 0, height = 0, bands = 0;
  const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(file.c_str(), &width, &height, &bands, 0),
                                                          stbi_image_free);
  if (!pixels) {
    vips_error("cadhost", "%s", stbi_failure_reason());
    return nullptr;
  }
  return Image(vips_image_new_from_memory_copy(pixels.get(), static_cast<std::size_t>(width) * height * bands, width,
                                               height, bands, VIPS_FORMAT_UCHAR));
}

} // namespace

struct RasterPyramid::Images {
  std::filesystem::path file;
  bool bmp = false;
  std::vector<PyramidLevel> levels;
  int overview = 0;
  Image base;                 // the file's pixels, read a region at a time
  std::vector<Image> below;   // levels under the overview, as pipelines on the file
  Image overviewPipeline;     // the overview level, as a pipeline on the file

  std::mutex lock;            // guards what follows
  bool overviewTried = false;
  Image overviewPixels;       // the overview level, in memory
  std::vector<Image> above;   // the overview and the levels above it, on overviewPixels
  using Key = std::tuple<int, int, int>;
  std::list<std::pair<Key, std::shared_ptr<const std::string>>> recent; // most recent first
  std::map<Key, decltype(recent)::iterator> cached;

  // The overview made once, from one pass over the file.
  bool makeOverview() {
    if (overviewTried) return overviewPixels != nullptr;
    overviewTried = true;
    // One pass from the top of the file down: read in sequence, a strip a time, several times
    // faster than the same pass through the file opened for reading anywhere.
    Image inOrder = bmp ? bmpImage(file)
                        : Image(vips_image_new_from_file(file.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
    if (inOrder) inOrder = displayable(std::move(inOrder));
    Image pipeline = inOrder ? shrunk(inOrder, 1 << overview) : nullptr;
    if (!pipeline || vips_image_get_width(pipeline.get()) != levels[static_cast<std::size_t>(overview)].width ||
        vips_image_get_height(pipeline.get()) != levels[static_cast<std::size_t>(overview)].height)
      pipeline = then(overviewPipeline, [](VipsImage* i, VipsImage** o) { return vips_copy(i, o, nullptr); });
    vips_error_clear();
    overviewPixels.reset(pipeline ? vips_image_copy_memory(pipeline.get()) : nullptr);
    if (!overviewPixels) {
      vips_error_clear();
      return false;
    }
    for (int k = overview; k < static_cast<int>(levels.size()); ++k) {
      above.push_back(shrunk(overviewPixels, 1 << (k - overview)));
      if (!above.back()) return false;
    }
    return true;
  }

  // The level's image, or null.
  VipsImage* level(int k) {
    if (k < overview) return below[static_cast<std::size_t>(k)].get();
    std::lock_guard guard(lock);
    if (!makeOverview()) return nullptr;
    return above[static_cast<std::size_t>(k - overview)].get();
  }
};

RasterPyramid::RasterPyramid() : images_(std::make_unique<Images>()) {}
RasterPyramid::~RasterPyramid() = default;

std::unique_ptr<RasterPyramid> RasterPyramid::open(const std::filesystem::path& file, std::string& error) {
  if (!vipsReady()) {
    error = "libvips cannot start";
    return nullptr;
  }
  // Only the formats cadhost reads, told by their first bytes, whatever else libvips could load.
  const RasterProbe probe = probeRaster(file);
  if (!probe.size) {
    error = probe.error;
    return nullptr;
  }
  Image base = probe.size->format == RasterFormat::bmp ? bmpImage(file) : nullptr;
  // A stripped TIFF is read a strip at a time wherever a tile lies. PNG and JPEG can only be
  // decoded from the top: the first tile below the overview has libvips decode the whole file
  // once, into memory or, when large, into a temporary file, and read it from there.
  if (probe.size->format == RasterFormat::tiff) base.reset(stripReadImage(file));
  if (!base && probe.size->format != RasterFormat::bmp)
    base.reset(vips_image_new_from_file(file.c_str(), "access", VIPS_ACCESS_RANDOM, nullptr));
  if (!base) {
    error = file.string() + ": " + vipsError();
    return nullptr;
  }
  base = displayable(std::move(base));
  if (!base) {
    error = file.string() + ": " + vipsError();
    return nullptr;
  }
  std::unique_ptr<RasterPyramid> pyramid(new RasterPyramid());
  Images& im = *pyramid->images_;
  // Each level halves the one below, till one tile holds it; the sizes come from the pipelines
  // themselves (libvips rounds), which read no pixel yet.
  im.overview = -1;
  Image overviewPipeline;
  for (int k = 0;; ++k) {
    Image level = im.overview < 0 ? shrunk(base, 1 << k) : shrunk(overviewPipeline, 1 << (k - im.overview));
    if (!level) {
      error = file.string() + ": " + vipsError();
      return nullptr;
    }
    const PyramidLevel size{vips_image_get_width(level.get()), vips_image_get_height(level.get())};
    im.levels.push_back(size);
    const bool last = std::max(size.width, size.height) <= kTileSide || k >= 30;
    if (im.overview < 0 && (std::max(size.width, size.height) <= kOverviewSide || last)) {
      im.overview = k;
      overviewPipeline = std::move(level);
    } else if (im.overview < 0) {
      im.below.push_back(std::move(level));
    }
    if (last) break;
  }
  im.overviewPipeline = std::move(overviewPipeline);
  im.base = std::move(base);
  im.file = file;
  im.bmp = probe.size->format == RasterFormat::bmp;
  return pyramid;
}

const std::vector<PyramidLevel>& RasterPyramid::levels() const { return images_->levels; }
int RasterPyramid::overviewLevel() const { return images_->overview; }

std::optional<std::string> RasterPyramid::tilePng(int level, int column, int row) {
  Images& im = *images_;
  if (level < 0 || level >= static_cast<int>(im.levels.size())) return std::nullopt;
  const PyramidLevel size = im.levels[static_cast<std::size_t>(level)];
  if (column < 0 || row < 0 || column >= (size.width + kTileSide - 1) / kTileSide ||
      row >= (size.height + kTileSide - 1) / kTileSide)
    return std::nullopt;
  const Images::Key key{level, column, row};
  {
    std::lock_guard guard(im.lock);
    if (const auto found = im.cached.find(key); found != im.cached.end()) {
      im.recent.splice(im.recent.begin(), im.recent, found->second);
      return *found->second->second;
    }
  }
  VipsImage* source = im.level(level);
  if (!source) return std::nullopt;
  const int left = column * kTileSide, top = row * kTileSide;
  const int width = std::min(kTileSide, size.width - left), height = std::min(kTileSide, size.height - top);
  VipsImage* out = nullptr;
  if (vips_extract_area(source, &out, left, top, width, height, nullptr) != 0) {
    vips_error_clear();
    return std::nullopt;
  }
  auto bytes = png(Image(out));
  if (!bytes) return std::nullopt;
  std::lock_guard guard(im.lock);
  if (!im.cached.contains(key)) {
    im.recent.emplace_front(key, std::make_shared<const std::string>(*bytes));
    im.cached[key] = im.recent.begin();
    if (im.recent.size() > kCachedTiles) {
      im.cached.erase(im.recent.back().first);
      im.recent.pop_back();
    }
  }
  return bytes;
}

std::optional<std::string> RasterPyramid::overviewPng() {
  Images& im = *images_;
  std::lock_guard guard(im.lock);
  if (!im.makeOverview()) return std::nullopt;
  VipsImage* out = nullptr;
  if (vips_copy(im.overviewPixels.get(), &out, nullptr) != 0) {
    vips_error_clear();
    return std::nullopt;
  }
  return png(Image(out));
}

bool RasterPyramid::makeOverview() {
  std::lock_guard guard(images_->lock);
  return images_->makeOverview();
}

std::optional<std::string> downsampledPng(const std::filesystem::path& file) {
  std::string error;
  const auto pyramid = RasterPyramid::open(file, error);
  if (!pyramid) return std::nullopt;
  return pyramid->overviewPng();
}

} // namespace cadhost
