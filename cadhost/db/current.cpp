#include "cadhost/db/current.h"

namespace cadhost {

namespace {

// Function-local, so that a module attaching from a static constructor finds it initialised.
Database*& currentSlot() {
  static Database* current = nullptr;
  return current;
}

} // namespace

Database* currentDatabase() { return currentSlot(); }
void setCurrentDatabase(Database* drawing) { currentSlot() = drawing; }

} // namespace cadhost
