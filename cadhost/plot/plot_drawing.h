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

// The raster as a data: URI a browser shows (PNG, JPEG and BMP as they are, TIFF converted to
// PNG); nullopt when the file cannot be shown.
std::optional<std::string> rasterDataUri(const std::filesystem::path& file);

PlotScene sceneOfDrawing(const Database& db, const std::filesystem::path& drawingPath,
                         const std::vector<TemporaryVector>& temporary);

} // namespace cadhost
