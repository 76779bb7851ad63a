// What the DXF targets do with a drawing that was read: walk it and change it. Aborts where the
// drawing disagrees with itself.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/db/views.h"

namespace fuzzdrawing {

inline void walkAndChange(cadhost::Database& db) {
  using namespace cadhost;
  const auto entities = db.entities();
  std::size_t walked = 0;
  for (auto n = db.firstEntity(); n; n = db.nextEntity(*n)) ++walked;
  if (walked != entities.size()) std::abort();
  for (const EntityName& name : entities) {
    (void)db.fields(name);
    (void)entityExtents(db, name);
    (void)db.space(name);
    (void)db.layerOf(name);
    (void)imageGeometry(db, name);
  }
  (void)db.layers();
  (void)db.realVariable("$TEXTSIZE");
  if (!entities.empty()) {
    const auto copy = db.copy(entities.front());
    db.erase(entities.back());
    if (copy) db.setField(*copy, Field{8, std::string("moved")});
  }
  (void)db.makeEntity(std::vector<Field>{{0, std::string("LINE")}, {10, Vector3{1, 2, 3}}, {11, Vector3{}}});
}

} // namespace fuzzdrawing
