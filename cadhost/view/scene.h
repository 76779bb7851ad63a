// Model space as the view's page draws it: one JSON text with what each entity draws (paths,
// filled areas, points, texts, images) in world coordinates and its colour, the points the
// object snaps use, and the temporary vectors; the whole of it, or the part that a page shows.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/editor/temporary_graphics.h"

namespace cadhost::view {

// The raster files of the images, by the index the JSON gives them. A file keeps its index from
// scene to scene: new ones are added at the end.
using RasterFiles = std::vector<std::filesystem::path>;

// The whole of model space.
std::string buildScene(const Database& db, const std::filesystem::path& drawingPath,
                       const std::vector<TemporaryVector>& temporary, RasterFiles& rasters);

// The part of model space that a page shows: the objects whose box meets the rectangle, found
// by the spatial index, for pixels of the given size in drawing units. An object smaller than a
// pixel is a dot in its cell of a grid of pixels over the rectangle, left out where the cell
// has one; the rest is drawn whole, in the drawing's order, with chords within half a pixel.
// The JSON adds "dots" ({"grid":[x0,y0,pixel,columns,rows],"c":{"#rrggbb":[column,row,...]}}),
// "region" and "extents" (what the drawing's objects cover, or null).
// Nothing when giveUp, asked now and then, says to stop (the user typed something).
struct SceneRegion {
  double minX = 0, minY = 0, maxX = 0, maxY = 0, pixel = 0;
};
std::optional<std::string> regionScene(const Database& db, const std::filesystem::path& drawingPath,
                                       const std::vector<TemporaryVector>& temporary, const SceneRegion& region,
                                       RasterFiles& rasters, const std::function<bool()>& giveUp);

// What changed in that part since a revision of the drawing, for a page that holds the part as
// regionScene made it then: "gone" names the handles of every object changed or erased, whose
// items the page drops; "items", "texts" and "images" are what those objects draw now in the part;
// "cleared" lists the ranges of cells of the dot grid ([column0,row0,column1,row1], inclusive)
// whose dots may have changed, and "dots" the dots they have now; "temp" and "extents" as in the
// scene. Nothing when the drawing no longer tells what changed since, a definition changed, or so
// much changed that the part is as soon made anew.
std::optional<std::string> regionDelta(const Database& db, const std::filesystem::path& drawingPath,
                                       const std::vector<TemporaryVector>& temporary, const SceneRegion& region,
                                       const Database::Revision& since, RasterFiles& rasters);

// {"extents":[x0,y0,x1,y1]} of what the view shows of model space, or {"extents":null}.
std::string extentsJson(const Database& db);
// {"box":[x0,y0,x1,y1]} of the model-space object with this handle, or {"box":null}.
std::string handleBoxJson(const Database& db, std::string_view handle);

// The colour of an AutoCAD colour index as "#rrggbb" (7 is white on the page's dark ground).
std::string aciColour(int index);

} // namespace cadhost::view
