// Demand loading: a command that no loaded module and no built-in knows, but that an
// application registered for loading on command invocation lists, loads that application's
// module from its Loader path.
#pragma once

#include <filesystem>
#include <string_view>

namespace cadhost {

// At start: opens the registry file (empty: the default file) and reports a file that cannot be
// read. The demand-load entries are looked up in it whenever a command is typed.
void startRegistry(const std::filesystem::path& file);

// Loads the module registered for this command (a bare name: no '_', '.' or '\'' prefixes).
// True when the module was loaded and now has the command; on failure the reason is printed,
// and that application is not tried again in this run.
bool demandLoadCommand(std::string_view name);

} // namespace cadhost
