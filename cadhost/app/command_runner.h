// The program's command runner: what session().hooks.runCommand is set to at the start.
#pragma once

#include "cadhost/session/session.h"

#include <string_view>

namespace cadhost {

// As runCommand (cadhost/session/session.h), which calls this once the program is connected.
CommandOutcome runTypedCommand(std::string_view typedName);

} // namespace cadhost
