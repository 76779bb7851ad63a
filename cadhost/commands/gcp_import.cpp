// GCPIMPORT: draws a QGIS control-point file as control lines: one LINE a point, from where its
// pixel lies on the picked image (under the image's placement now) to its map position. Points
// that QGIS has disabled go to a frozen layer: out of ALL and of a fit, back when it is thawed.
#include <fstream>
#include <sstream>

#include "cadhost/io/console.h"
#include "cadhost/io/long_work.h"
#include "cadhost/session/session.h"
#include "cadhost/commands/builtin_commands.h"
#include "cadhost/commands/command_helpers.h"
#include "cadhost/commands/control_points.h"
#include "cadhost/editor/input/input.h"
#include "host/arx.h"

namespace cadhost {
namespace {

constexpr const char* kImagePrompt = "Select image: ";
constexpr const char* kFilePrompt = "QGIS control-point file (.points) to import: ";
constexpr const char* kDisabledLayer = "GCP-DISABLED";

// The frozen layer of disabled points, made if the drawing has none.
bool disabledLayerReady(Database& db, std::string& error) {
  if (const auto layer = db.layer(kDisabledLayer)) return layer->frozen() || db.setLayerFlags(kDisabledLayer, layer->flags | 1);
  return db.makeLayer(kDisabledLayer, 1, 8, &error).has_value();
}

} // namespace

void gcpimportCommand() {
  const auto image = pickImage(kImagePrompt);
  if (!image) return;
  const auto fileName = askFileName(kFilePrompt);
  if (!fileName) return;
  std::ifstream in(*fileName, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    print(*fileName + " cannot be read. Nothing drawn.\n");
    return;
  }
  const PointsFile file = parsePointsFile(text.str());
  if (!file.error.empty()) {
    print(*fileName + ", " + file.error + ". Nothing drawn.\n");
    return;
  }
  Database& db = drawing();
  const auto placement = imagePlacement(db, *image);
  if (!placement) {
    print("The image has no size. Nothing drawn.\n");
    return;
  }
  std::size_t disabled = 0;
  for (const ControlPoint& p : file.points) disabled += p.enabled ? 0 : 1;
  std::string error;
  if (disabled > 0 && !disabledLayerReady(db, error)) {
    print("The layer " + std::string(kDisabledLayer) + " cannot be made: " + error + ". Nothing drawn.\n");
    return;
  }
  std::vector<EntityName> made;
  // A cancel stops between two lines: the command's undo step takes back those drawn.
  LongWork work("Drawing control lines", file.points.size());
  for (const ControlPoint& p : file.points) {
    work.advance(made.size());
    const Vector3 from = drawingPosition(*placement, p.pixelX, p.pixelY);
    std::vector<Field> fields{{0, std::string("LINE"), true}, {10, from, true}, {11, Vector3{p.mapX, p.mapY, from.z}, true}};
    if (!p.enabled) fields.push_back({8, std::string(kDisabledLayer), true});
    const auto line = db.makeEntity(fields, &error);
    if (!line) {
      for (const EntityName& e : made) db.erase(e);
      print("A line cannot be made: " + error + ". Nothing drawn.\n");
      return;
    }
    made.push_back(*line);
  }
  std::string said = countOf(made.size(), "line", "lines") + " drawn";
  if (disabled > 0)
    said += ", " + std::to_string(disabled) + " of them disabled (on the frozen layer " + kDisabledLayer + ")";
  commandEcho(said + ".\n");
}

} // namespace cadhost
