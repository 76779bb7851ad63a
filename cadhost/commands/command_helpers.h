// Small helpers shared by the built-in commands.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cadhost/db/database.h"

namespace cadhost {

// "1 object" / "3 objects".
std::string countOf(std::size_t n, const char* singular, const char* plural);

// Objects in database order (draw order), whatever order they were chosen in; a list given
// up (moved in) that is in order already comes back as it is.
std::vector<EntityName> inDatabaseOrder(const Database& db, std::vector<EntityName> objects);

// An IMAGE picked at the prompt, asked again after a miss or another kind; nullopt after a
// cancel or Enter.
std::optional<EntityName> pickImage(const char* prompt);

// A file name typed at the prompt (quotes around it are taken off); nullopt after a cancel or
// an empty answer.
std::optional<std::string> askFileName(const char* prompt);

// True if the entity's layer is locked.
bool onLockedLayer(const Database& db, const EntityName& entity);

} // namespace cadhost
