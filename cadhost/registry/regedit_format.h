// The registry file: the REGEDIT4 text format of registry exports.
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\Software\cadhost\R1\Applications\Tarvelin_ARX]
//   "Loader"="/opt/tarvelin/Tarvelin.arx"
//   "LOADCTRLS"=dword:0000000c
//
// Strings escape '\\' and '"' with a backslash; other types are written as hex(TYPE): bytes.
// The bytes of names and strings are kept as they are (Latin-1 here, as the host's texts).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cadhost/registry/registry_tree.h"

namespace cadhost::registry {

struct ParsedRegistry {
  std::optional<Registry> registry; // nullopt when the text was refused
  int errorLine = 0;                // 1-based line of the fault
  std::string error;                // what was wrong there
};

ParsedRegistry parseRegedit(std::string_view text);

// Every key of both hives, parents first; keys in creation order, values in the order set.
std::string writeRegedit(const Registry& registry);

} // namespace cadhost::registry
