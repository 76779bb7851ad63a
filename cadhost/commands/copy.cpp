// COPY: copies the selected objects by the displacement from a base point to a second point.
// The copies go to the end of the database, so they are drawn over everything else; objects on
// locked layers and objects outside the current space are refused, as on a real host.
#include <string>
#include <unordered_map>

#include "cadhost/app/console.h"
#include "cadhost/app/session.h"
#include "cadhost/commands/builtin_commands.h"
#include "cadhost/commands/command_helpers.h"
#include "cadhost/editor/input.h"
#include "cadhost/editor/picking.h"
#include "cadhost/editor/prompts.h"
#include "cadhost/editor/selection.h"
#include "host/arx.h"

namespace cadhost {
namespace {

constexpr const char* kBasePoint = "Specify base point: ";
constexpr const char* kSecondPoint = "Specify second point or <use first point as displacement>: ";

// The point codes that are positions (moved with the object) rather than directions or sizes.
bool isPositionCode(std::string_view type, int code) {
  // A hatch's or polyline's 10 is its elevation, not a position.
  if (code == 10) return type != "HATCH" && type != "POLYLINE";
  if (type == "LINE" || type == "TEXT" || type == "ATTDEF" || type == "ATTRIB" || type == "DIMENSION")
    return code >= 11 && code <= 16;
  if (type == "SOLID" || type == "TRACE" || type == "3DFACE") return code >= 11 && code <= 13;
  return false;
}

void displace(Database& db, const EntityName& copy, const Point3& offset) {
  const std::string type(db.type(copy));
  std::vector<Field> fields = db.fields(copy);
  for (Field& field : fields) {
    if (!isPositionCode(type, field.code)) continue;
    if (auto* p = std::get_if<Vector3>(&field.value)) {
      p->x += offset.x;
      p->y += offset.y;
      if (field.hasZ) p->z += offset.z;
    }
  }
  db.modify(copy, fields);
}

} // namespace

void copyCommand() {
  const ObjectSelection selection = selectObjects();
  if (selection.status != RTNORM) return;
  Database& db = drawing();
  std::vector<EntityName> accepted;
  accepted.reserve(selection.objects.size());
  std::size_t locked = 0, otherSpace = 0;
  // A drawing has few layers and many objects: each layer is looked up once.
  std::unordered_map<std::string, bool> layerLocked;
  const auto isLocked = [&](const EntityName& e) {
    auto [at, fresh] = layerLocked.try_emplace(db.layerOf(e), false);
    if (fresh) {
      const auto layer = db.layer(at->first);
      at->second = layer && layer->locked();
    }
    return at->second;
  };
  for (const auto& e : inDatabaseOrder(db, selection.objects)) {
    if (!inCurrentSpace(db, e)) ++otherSpace;
    else if (isLocked(e)) ++locked;
    else accepted.push_back(e);
  }
  if (locked > 0)
    print(countOf(locked, "object is", "objects are") + " on a locked layer and " +
          (locked == 1 ? "was" : "were") + " not copied.\n");
  if (otherSpace > 0)
    print(countOf(otherSpace, "object is", "objects are") + " outside the current space and " +
          (otherSpace == 1 ? "was" : "were") + " not copied.\n");
  if (accepted.empty()) return;

  const PointAnswer base = askPoint(kBasePoint);
  if (base.status != RTNORM) return;
  const PointAnswer second = askPoint(kSecondPoint, base.point);
  if (second.status == RTCAN) return;
  // Enter takes the base point itself as the displacement.
  const Point3 offset = second.status == RTNORM
                            ? Point3{second.point.x - base.point.x, second.point.y - base.point.y,
                                     second.point.z - base.point.z}
                            : base.point;
  std::size_t copied = 0;
  for (const auto& e : accepted) {
    const auto copy = db.copy(e);
    if (!copy) continue;
    ++copied;
    if (!(offset == Point3{})) displace(db, *copy, offset);
  }
  commandEcho(countOf(copied, "object", "objects") + " copied.\n");
}

} // namespace cadhost
