// Moving an entity's tags by an offset in world coordinates, as a translation moves it:
// positions move, directions, sizes and angles stay. Positions given in the entity's own
// coordinate system (OCS, by its extrusion 210) move by the offset taken into that system.
#pragma once

#include <string_view>
#include <vector>

#include "cadhost/db/database_impl.h"

namespace cadhost {

// What a sub-entity (VERTEX, ATTRIB) needs from the entity it follows.
struct ParentFrame {
  Vector3 extrusion{0, 0, 1};
  int polylineFlags = 0; // the POLYLINE's 70
};

// The frame a POLYLINE or INSERT hands to its sub-entities.
ParentFrame frameOf(std::span<const Tag> tags);

// Whether displace knows every position of this kind of entity. ACIS bodies (their positions lie
// inside the encoded ACIS data), proxy entities (their data belongs to another program) and kinds
// it does not know cannot be moved.
bool canBeMoved(std::string_view type);

// Moves the record's tags (its 0 tag first) by offset; changed values are written anew.
void displace(Database::Impl& db, std::vector<Tag>& tags, const Vector3& offset,
              const ParentFrame& parent = {});

} // namespace cadhost
