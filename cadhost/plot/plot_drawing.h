// The drawing as a plot scene: model space's images, lines and texts, and the temporary vectors.
#pragma once

#include <filesystem>
#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/editor/temporary_graphics.h"
#include "cadhost/plot/svg_scene.h"

namespace cadhost {

// An image's file as the IMAGEDEF names it: as it is if that exists, else beside the drawing,
// else in the current folder; nullopt where none exists.
std::optional<std::filesystem::path> findImageFile(const std::string& fileName,
                                                   const std::filesystem::path& drawingPath);

// How a plot embeds a raster: downsampled to at most kOverviewSide pixels on its longer side (a
// smaller one as it is), or every pixel of the file.
enum class PlotRasters { downsampled, full };

// The raster as a data: URI a browser shows: in full, PNG, JPEG and BMP as they are and TIFF
// converted to PNG; downsampled, a raster larger than the overview as the overview's PNG. Nullopt
// when the file cannot be shown.
std::optional<std::string> rasterDataUri(const std::filesystem::path& file, PlotRasters rasters);

PlotScene sceneOfDrawing(const Database& db, const std::filesystem::path& drawingPath,
                         const std::vector<TemporaryVector>& temporary,
                         PlotRasters rasters = PlotRasters::downsampled);

} // namespace cadhost
