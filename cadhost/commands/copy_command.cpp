// COPY: copies the selected objects by the displacement from a base point to a second point.
// The copies go to the end of the database, so they are drawn over everything else; objects on
// locked layers and objects outside the current space are refused, as on a real host; kinds that
// cannot be moved (ACIS bodies, proxy entities) are left out and named. The
// database makes the copies (cadhost/db/edit/copy_entities.cpp).
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "cadhost/io/console.h"
#include "cadhost/io/long_work.h"
#include "cadhost/session/session.h"
#include "cadhost/commands/builtin_commands.h"
#include "cadhost/commands/command_helpers.h"
#include "cadhost/editor/input/input.h"
#include "cadhost/editor/geometry/picking.h"
#include "cadhost/editor/input/prompts.h"
#include "cadhost/editor/input/object_selection.h"
#include "host/arx.h"

namespace cadhost {
namespace {

constexpr const char* kBasePoint = "Specify base point: ";
constexpr const char* kSecondPoint = "Specify second point or <use first point as displacement>: ";

} // namespace

// Whether an object's layer is locked. A drawing has few layers and many objects: each layer
// is looked up once, by its name as the file has it.
class LockedLayers {
public:
  explicit LockedLayers(const Database& db) : db_(db) {}
  bool holds(const EntityName& e) {
    std::optional<std::string_view> name;
    for (const Tag& t : db_.tags(e))
      if (t.code == 8) {
        name = t.value();
        break;
      }
    if (!name) {
      if (!noLayer_) noLayer_ = lockedLayer("0");
      return *noLayer_;
    }
    auto [at, fresh] = known_.try_emplace(*name, false);
    if (fresh) at->second = lockedLayer(db_.layerOf(e));
    return at->second;
  }

private:
  bool lockedLayer(const std::string& name) const {
    const auto layer = db_.layer(name);
    return layer && layer->locked();
  }
  const Database& db_;
  std::unordered_map<std::string_view, bool> known_;
  std::optional<bool> noLayer_;
};

void copyCommand() {
  ObjectSelection selection = selectObjects();
  if (selection.status != RTNORM) return;
  Database& db = drawing();
  // The selection becomes the objects to copy in place: for a million objects it is a big
  // list, and the copies double the drawing while it lives.
  std::vector<EntityName> accepted = inDatabaseOrder(db, std::move(selection.objects));
  std::size_t locked = 0, otherSpace = 0;
  {
    LockedLayers layers(db);
    LongWork checking("Checking", accepted.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < accepted.size(); ++i) {
      checking.advance(i);
      const EntityName e = accepted[i];
      if (!inCurrentSpace(db, e)) ++otherSpace;
      else if (layers.holds(e)) ++locked;
      else accepted[kept++] = e;
    }
    accepted.resize(kept);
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
  const auto copies = db.copy(std::move(accepted), Vector3{offset.x, offset.y, offset.z});
  const std::size_t copied = copies.copied();
  // What has no copy is of a kind that cannot be moved (ACIS bodies, proxy entities): how many of
  // which kind, in the order the kinds first come.
  if (!copies.notCopied().empty()) {
    std::vector<std::pair<std::string, std::size_t>> kinds;
    for (const EntityName& left : copies.notCopied()) {
      const std::string kind(db.type(left));
      const auto at = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == kind; });
      if (at == kinds.end()) kinds.emplace_back(kind, 1);
      else ++at->second;
    }
    std::string list;
    for (const auto& [kind, n] : kinds) list += (list.empty() ? "" : ", ") + std::to_string(n) + " " + kind;
    const std::size_t left = copies.notCopied().size();
    print(countOf(left, "object", "objects") + " cannot be moved and " + (left == 1 ? "was" : "were") +
          " not copied: " + list + ".\n");
  }
  commandEcho(countOf(copied, "object", "objects") + " copied.\n");
}

} // namespace cadhost
