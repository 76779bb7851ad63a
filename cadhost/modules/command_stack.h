// The command stack: the commands that modules register with addCommand, in groups. A command
// remembers the module whose code holds its function, so unloading that module can drop it.
#pragma once

#include "host/arx.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cadhost::modules {

struct RegisteredCommand {
  std::string group;
  std::string globalName; // as registered
  std::string localName;  // the global name when none was given
  std::int32_t flags = 0;
  AcRxFunctionPtr function = nullptr;
  HINSTANCE module = nullptr; // load address of the file whose code holds the function
};

struct CommandGroup {
  std::string name;
  std::vector<RegisteredCommand> commands; // in registration order
};

// The command with this name, global or local, letters compared without case. The name is
// bare: no leading '_', '.' or '\''. Where groups share a name, the group registered last wins.
// A copy, so that running it may change the stack.
std::optional<RegisteredCommand> findCommand(std::string_view name);

// Every group in registration order, for the COMMANDS listing.
const std::vector<CommandGroup>& commandGroups();

// Drops every command whose function lies in this module; groups left empty go too.
void removeCommandsOf(HINSTANCE module);

// The object registered under "ACAD_REGISTERED_COMMANDS".
AcEdCommandStack& commandStack();

} // namespace cadhost::modules
