// The drawing the entity-data functions of the host interface work on: the session's drawing,
// set by setDrawing (cadhost/session/session.h) alone; it is borrowed, never owned.
#pragma once

namespace cadhost {

class Database;

// Null until the session has a drawing.
Database* currentDatabase();
void setCurrentDatabase(Database* drawing);

} // namespace cadhost
