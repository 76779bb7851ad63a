/*
 * Walks the drawing's entities once and turns those outside paper space into plot primitives,
 * flattened to x and y. For an image entity, findImageFile looks for the file on disk, then
 * rasterDataUri probes it and encodes it as base64. If either step fails the image stays in the
 * scene without href, so its frame and name can still be drawn. The temporary vectors come from
 * the caller's list, not from the database.
 */
#include "cadhost/plot/plot_drawing.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cadhost/db/views.h"
#include "cadhost/io/long_work.h"
#include "cadhost/raster/raster_file.h"
#include "cadhost/raster/raster_pyramid.h"

namespace cadhost {
namespace {

// Three bytes form a 24-bit number that is cut into four 6-bit digits: "Man" is 0x4D616E, digits
// 19, 22, 5 and 46, written "TWFu".
std::string base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups of four: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // Without the casts, bytes from 0x80 up would be negative where char is signed and spoil the
    // higher digits.
    const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += {kDigits[n >> 18], kDigits[n >> 12 & 63], kDigits[n >> 6 & 63], kDigits[n & 63]};
  }
  // One byte left over gives two digits and two "=", two give three digits and one "=": "M"
  // becomes "TQ==".
  if (i + 1 == bytes.size()) {
    const unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    out += {kDigits[n >> 18], kDigits[n >> 12 & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += {kDigits[n >> 18], kDigits[n >> 12 & 63], kDigits[n >> 6 & 63], '='};
  }
  return out;
}

PlotPoint flat(const Vector3& p) { return {p.x, p.y}; }

// The entity's own colour, or its layer's for "by layer" (256) and none.
int colourOf(const Database& db, const EntityName& entity) {
  const auto colour = db.field(entity, 62);
  const auto* aci = colour ? std::get_if<std::int64_t>(&*colour) : nullptr;
  // By block (0) is returned as it is, not resolved further.
  if (aci && *aci != 256) return static_cast<int>(*aci);
  const auto layer = db.layer(db.layerOf(entity));
  // A layer that is off keeps its colour as a negative number, so -3 counts as 3. An unknown layer
  // gives 7.
  return layer ? std::abs(layer->colour) : 7;
}

} // namespace

std::optional<std::filesystem::path> findImageFile(const std::string& fileName,
                                                   const std::filesystem::path& drawingPath) {
  namespace fs = std::filesystem;
  if (fileName.empty()) return std::nullopt;
  const fs::path given(fileName);
  std::error_code ec;
  std::vector<fs::path> candidates{given};
  if (given.is_relative() && !drawingPath.empty()) candidates.push_back(drawingPath.parent_path() / given);
  // Files attached on another system keep their folder ("C:\\Karten\\blatt12.tif"); their name
  // alone may still be found.
  const fs::path bare = fileName.substr(fileName.find_last_of("/\\") + 1);
  // For "C:\Karten\blatt12.tif" and a drawing in /work this adds /work/blatt12.tif, and the next
  // line plain blatt12.tif. A name without a separator stays whole, as npos + 1 is 0.
  if (!drawingPath.empty()) candidates.push_back(drawingPath.parent_path() / bare);
  candidates.push_back(bare);
  // With ec passed, a path that cannot be examined counts as no match instead of throwing.
  for (const fs::path& candidate : candidates)
    if (!candidate.empty() && fs::is_regular_file(candidate, ec)) return candidate;
  return std::nullopt;
}

std::optional<std::string> rasterDataUri(const std::filesystem::path& file, PlotRasters rasters) {
  const RasterProbe probe = probeRaster(file);
  if (!probe.size) return std::nullopt;
  // A raster within the limit falls through to the full-size code below, so a small TIFF is still
  // converted to PNG.
  if (rasters == PlotRasters::downsampled && std::max(probe.size->width, probe.size->height) > kOverviewSide) {
    const auto png = downsampledPng(file);
    if (!png) return std::nullopt;
    return "data:image/png;base64," + base64(*png);
  }
  std::string bytes;
  if (probe.size->format == RasterFormat::tiff) {
    auto png = tiffAsPng(file);
    if (!png) return std::nullopt;
    bytes = std::move(*png);
    return "data:image/png;base64," + base64(bytes);
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Catches a file that could not be opened, since a failed open sets the stream's fail state.
  if (!in) return std::nullopt;
  return std::string("data:") + mimeType(probe.size->format) + ";base64," + base64(text.str());
}

PlotScene sceneOfDrawing(const Database& db, const std::filesystem::path& drawingPath,
                         const std::vector<TemporaryVector>& temporary, PlotRasters rasters) {
  PlotScene scene;
  scene.title = drawingPath.empty() ? "unnamed drawing" : drawingPath.filename().string();
  const auto entities = db.entities();
  LongWork work("Plotting", entities.size());
  for (std::size_t k = 0; k < entities.size(); ++k) {
    // Comes before the skips below, so entities that are not plotted count towards the progress
    // too.
    work.advance(k);
    const EntityName& entity = entities[k];
    if (db.space(entity).paper) continue;
    const std::string_view type = db.type(entity);
    if (type == "IMAGE") {
      const auto g = imageGeometry(db, entity);
      if (!g) continue;
      PlotImage image{flat(g->insertion), flat(g->u), flat(g->v), g->width, g->height, g->fileName, std::nullopt};
      if (const auto file = findImageFile(g->fileName, drawingPath)) image.href = rasterDataUri(*file, rasters);
      scene.images.push_back(std::move(image));
    } else if (type == "LINE") {
      if (const auto g = lineGeometry(db, entity))
        scene.lines.push_back({flat(g->start), flat(g->end), colourOf(db, entity), false});
    } else if (type == "TEXT") {
      if (const auto g = textGeometry(db, entity))
        scene.texts.push_back({flat(g->insertion), g->height, g->rotation, g->text});
    }
  }
  // The highlighted flag fills the line's dashed field; entity lines above pass false there.
  for (const TemporaryVector& t : temporary)
    scene.temporary.push_back({{t.from.x, t.from.y}, {t.to.x, t.to.y}, t.colour, t.highlighted});
  return scene;
}

} // namespace cadhost
