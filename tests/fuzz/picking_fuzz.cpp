// Fuzzes point picks, windows and crossings on a drawing read from the input (DXF text), as the
// command line and the module's picks ask for them: at points over and around the extents, with
// tolerances from none to the whole drawing. A pick finds a live entity of the current space; a
// window finds nothing that the crossing of the same corners misses.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cadhost/db/database.h"
#include "cadhost/editor/geometry/picking.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cadhost;
  auto loaded = Database::parse(std::string(reinterpret_cast<const char*>(data), size), "pick.dxf");
  if (!loaded.drawing) return 0;
  const Database& db = *loaded.drawing;
  const Extents extents = currentSpaceExtents(db);
  const bool finite = !extents.empty && std::isfinite(extents.min.x) && std::isfinite(extents.min.y) &&
                      std::isfinite(extents.max.x) && std::isfinite(extents.max.y);
  const double x0 = finite ? extents.min.x : -10, y0 = finite ? extents.min.y : -10;
  const double dx = finite ? extents.max.x - extents.min.x : 20, dy = finite ? extents.max.y - extents.min.y : 20;
  const double size2 = std::isfinite(std::hypot(dx, dy)) ? std::hypot(dx, dy) : 1e300;
  for (const double tolerance : {0.0, size2 / 1000, size2})
    for (int i = -1; i <= 5; ++i)
      for (int j = -1; j <= 5; ++j) {
        const Point3 at{x0 + dx * i / 4, y0 + dy * j / 4, 0};
        if (const auto hit = pickEntity(db, at, tolerance))
          if (!db.isValid(*hit) || !db.isGraphical(*hit) || !inCurrentSpace(db, *hit)) std::abort();
      }
  // The whole drawing, a quarter of it and a sliver, each as a window and as a crossing.
  const Point3 corners[][2] = {{{x0 - 1, y0 - 1, 0}, {x0 + dx + 1, y0 + dy + 1, 0}},
                               {{x0 + dx / 4, y0 + dy / 4, 0}, {x0 + dx / 2, y0 + dy / 2, 0}},
                               {{x0 + dx / 3, y0, 0}, {x0 + dx / 3 + dx / 1000, y0 + dy, 0}}};
  for (const auto& c : corners) {
    const auto window = windowSelection(db, c[0], c[1], false);
    auto crossing = windowSelection(db, c[1], c[0], true);
    std::sort(crossing.begin(), crossing.end());
    for (const EntityName& e : window) {
      if (!db.isValid(e) || !inCurrentSpace(db, e)) std::abort();
      if (!std::binary_search(crossing.begin(), crossing.end(), e)) std::abort();
    }
  }
  return 0;
}
