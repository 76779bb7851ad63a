// Asking the user for objects: one pick (acedEntSel) or an object selection (acedSSGet), with
// the selection words of the command line.
#pragma once

#include <string_view>
#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/editor/input/input_parser.h"
#include "cadhost/editor/selection_sets.h"

namespace cadhost {

struct EntityPick {
  int status = 0; // RTNORM; RTERROR for a miss or an unknown handle; RTNONE for Enter; RTCAN
  EntityName entity{};
  Point3 point;
};
// One object, by a point or #HANDLE.
EntityPick pickOneEntity(std::string_view prompt);

struct ObjectSelection {
  int status = 0; // RTNORM with at least one object; RTERROR when nothing was chosen; RTCAN
  std::vector<EntityName> objects; // in the order they were chosen
};
// "Select objects:" until Enter; ^C cancels the whole selection.
ObjectSelection selectObjects();

// Every graphical entity in database order, frozen layers too: what "_X" gives ("ALL" leaves
// out frozen layers).
std::vector<EntityName> allEntities();
// The newest entity of the current space, for "L".
std::optional<EntityName> lastEntityInCurrentSpace();
// The previous selection ("P"), without objects erased since.
std::vector<EntityName> previousSelection();
void rememberSelection(std::vector<EntityName> objects);

// The selection sets of the session (the names handed to modules).
SelectionSetTable& selectionSets();

} // namespace cadhost
