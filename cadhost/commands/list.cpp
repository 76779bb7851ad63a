// LIST: what each selected object is and where it lies.
#include <string>

#include "cadhost/io/console.h"
#include "cadhost/io/long_work.h"
#include "cadhost/session/session.h"
#include "cadhost/commands/builtin_commands.h"
#include "cadhost/commands/command_helpers.h"
#include "cadhost/db/views.h"
#include "cadhost/dxf/reader.h"
#include "cadhost/editor/input/prompts.h"
#include "cadhost/editor/input/object_selection.h"
#include "host/arx.h"

namespace cadhost {
namespace {

std::string at(const Vector3& v) { return formatPoint(Point3{v.x, v.y, v.z}); }
std::string number(double v) { return formatCoordinate(v); }

// Each known type has its own wording. If its geometry cannot be read, control falls out of the
// chain to the extents below, as it does for other types; an empty string means there is nothing
// to tell.
std::string geometryOf(const Database& db, const EntityName& e) {
  const std::string_view type = db.type(e);
  if (type == "LINE") {
    if (const auto line = lineGeometry(db, e)) return "from " + at(line->start) + " to " + at(line->end);
  } else if (type == "CIRCLE" || type == "ARC") {
    if (const auto arc = arcGeometry(db, e)) {
      std::string text = "center " + at(arc->center) + " radius " + number(arc->radius);
      // A circle shares the arc's reader, but its angles would say nothing, so only an ARC shows
      // them.
      if (type == "ARC") text += " start angle " + number(arc->startAngle) + " end angle " + number(arc->endAngle);
      return text;
    }
  } else if (type == "TEXT") {
    if (const auto text = textGeometry(db, e))
      return "text \"" + text->text + "\" at " + at(text->insertion) + " height " + number(text->height) +
             " rotation " + number(text->rotation);
  } else if (type == "IMAGE") {
    if (const auto image = imageGeometry(db, e))
      return "insertion " + at(image->insertion) + " U " + at(image->u) + " V " + at(image->v) + " size " +
             number(image->width) + " x " + number(image->height) + " pixels file \"" + image->fileName + "\"";
  }
  const Extents box = entityExtents(db, e);
  // An empty box has no corners worth printing.
  if (!box.empty) return "extents " + at(box.min) + " to " + at(box.max);
  return "";
}

} // namespace

// Prints one line of general data per object and, indented under it, its geometry where there is
// some. It only reads the drawing.
void listCommand() {
  const ObjectSelection selection = selectObjects();
  if (selection.status != RTNORM) return;
  const Database& db = drawing();
  // Objects are listed in the order of the database, not in the order they were picked.
  const auto objects = inDatabaseOrder(db, selection.objects);
  LongWork work("Listing", objects.size());
  for (std::size_t k = 0; k < objects.size(); ++k) {
    // Called before the object is handled, so k is the number already finished.
    work.advance(k);
    const EntityName& e = objects[k];
    const Space space = db.space(e);
    std::string line = std::string(db.type(e)) + "  handle " + db.handle(e) + "  layer \"" + db.layerOf(e) + "\"  " +
                       (space.paper ? "paper space \"" + space.layout + "\"" : std::string("model space"));
    if (onLockedLayer(db, e)) line += "  (locked layer)";
    // Names and texts come from the file: none of their bytes may drive the terminal.
    print(withControlsEscaped(line) + "\n");
    const std::string geometry = geometryOf(db, e);
    // Escaped as well, because the geometry can hold the text of a TEXT or the file name of an
    // IMAGE.
    if (!geometry.empty()) print("    " + withControlsEscaped(geometry) + "\n");
  }
}

} // namespace cadhost
