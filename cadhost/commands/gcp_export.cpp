// GCPEXPORT: writes the control lines of an image as a QGIS control-point file. A line counts
// when its start lies on the image: its pixel position under the image's placement is the
// source, its end the map position; a line on a frozen layer is written disabled.
#include <filesystem>

#include "cadhost/io/console.h"
#include "cadhost/io/failed_writes.h"
#include "cadhost/session/session.h"
#include "cadhost/commands/builtin_commands.h"
#include "cadhost/commands/command_helpers.h"
#include "cadhost/commands/control_points.h"
#include "cadhost/db/save_target.h"
#include "cadhost/editor/input/input.h"
#include "cadhost/editor/input/prompts.h"
#include "cadhost/editor/input/object_selection.h"
#include "host/arx.h"

namespace cadhost {
namespace {

constexpr const char* kImagePrompt = "Select image: ";
constexpr const char* kFilePrompt = "QGIS control-point file (.points) to write: ";

Vector3 point(const Database& db, const EntityName& e, int code) {
  const auto value = db.field(e, code);
  const auto* v = value ? std::get_if<Vector3>(&*value) : nullptr;
  return v ? *v : Vector3{};
}

} // namespace

void gcpexportCommand() {
  const auto image = pickImage(kImagePrompt);
  if (!image) return;
  Database& db = drawing();
  const auto placement = imagePlacement(db, *image);
  if (!placement) {
    print("The image has no size. Nothing written.\n");
    return;
  }
  const ObjectSelection selection = selectObjects();
  if (selection.status != RTNORM) return;
  std::vector<ControlPoint> points;
  std::size_t outside = 0;
  for (const EntityName& e : inDatabaseOrder(db, selection.objects)) {
    if (db.type(e) != "LINE") continue;
    const auto pixel = pixelPosition(*placement, point(db, e, 10));
    constexpr double kSlack = 1e-9; // a start on the image's edge is on it
    if (!pixel || pixel->first < -kSlack || pixel->first > placement->width + kSlack || pixel->second > kSlack ||
        pixel->second < -placement->height - kSlack) {
      ++outside;
      continue;
    }
    const Vector3 end = point(db, e, 11);
    const auto layer = db.layer(db.layerOf(e));
    points.push_back({end.x, end.y, pixel->first, pixel->second, !(layer && layer->frozen())});
  }
  if (outside > 0) print(countOf(outside, "line does", "lines do") + " not start on the image and " +
                         (outside == 1 ? "was" : "were") + " left out.\n");
  if (points.empty()) {
    print("No control lines of the image were chosen. Nothing written.\n");
    return;
  }
  const auto fileName = askFileName(kFilePrompt);
  if (!fileName) return;
  std::error_code exists;
  if (std::filesystem::exists(*fileName, exists)) {
    const auto replace = askYesNo(*fileName + " already exists. Replace it? [Yes/No] <No>: ");
    if (!replace || !*replace) return;
  }
  const SaveTarget where = findSaveTarget(*fileName, false);
  const std::string problem = where.problem.empty() ? replaceWholeFile(where, formatPointsFile(points)) : where.problem;
  if (!problem.empty()) {
    print(*fileName + " cannot be written: " + problem + ".\n");
    noteFailedWrite(*fileName + ": cannot be written: " + problem);
    return;
  }
  commandEcho(countOf(points.size(), "control point", "control points") + " written to " + *fileName + ".\n");
}

} // namespace cadhost
