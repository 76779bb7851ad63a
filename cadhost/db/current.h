// The drawing the entity-data functions of the host interface work on. The program shell sets
// it when it opens or creates a drawing; it is borrowed, never owned.
#pragma once

namespace cadhost {

class Database;

// Null until the shell sets one.
Database* currentDatabase();
void setCurrentDatabase(Database* drawing);

} // namespace cadhost
