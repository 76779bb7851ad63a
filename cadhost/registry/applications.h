// Where the host keeps its applications in the registry, and the demand-load entries read back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cadhost/registry/registry_tree.h"

namespace cadhost::registry {

// The host's product key below either hive (what acrxProductKey returns).
inline constexpr const char* kProductKey = "Software\\cadhost\\R1";
// The value that acrxRegisterApp records the load reasons in (REG_DWORD).
inline constexpr const char* kLoadReasonsValue = "LOADCTRLS";

// productKey\Applications\NAME.
KeyPath applicationPath(std::string_view logicalName);

struct DemandLoadApplication {
  Hive hive = Hive::machine;
  std::string logicalName;
  std::filesystem::path loader;      // the module file
  std::vector<std::string> commands; // names that load it, as registered
};

// The applications of both hives (the machine's first) that are to be loaded on command
// invocation and name a Loader file; one marked "load disabled" is left out.
std::vector<DemandLoadApplication> demandLoadApplications(const Registry& registry);

} // namespace cadhost::registry
