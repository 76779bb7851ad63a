// Small helpers shared by the built-in commands.
#pragma once

#include <string>
#include <vector>

#include "cadhost/db/database.h"

namespace cadhost {

// "1 object" / "3 objects".
std::string countOf(std::size_t n, const char* singular, const char* plural);

// Objects in database order (draw order), whatever order they were chosen in.
std::vector<EntityName> inDatabaseOrder(const Database& db, const std::vector<EntityName>& objects);

// True if the entity's layer is locked.
bool onLockedLayer(const Database& db, const EntityName& entity);

} // namespace cadhost
