// The process-wide registry, kept in a REGEDIT4 file. Every change is written back at once,
// atomically (a temporary file beside it, then a rename). A file that cannot be parsed is
// reported by openRegistry and from then on never written: the registry is read-only and empty.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "cadhost/registry/registry_tree.h"

namespace cadhost::registry {

// $XDG_CONFIG_HOME/cadhost/registry.reg, else ~/.config/cadhost/registry.reg.
std::filesystem::path defaultRegistryFile();

// Reads the registry from file (empty: the default file); a missing file is an empty
// registry. Returns the text of the fault when the file exists but cannot be read or parsed.
// Until it is called, the first use opens the default file.
std::string openRegistry(const std::filesystem::path& file);

const std::filesystem::path& registryFile();
// False after the file was refused: nothing is changed or written then.
bool registryWritable();
const Registry& currentRegistry();

enum class ChangeResult { changed, unchanged, refused, notSaved };

// Applies change to a copy of the registry; if change returns true, the copy is saved and then
// becomes the registry. refused: the registry is read-only; notSaved: the file could not be
// written, and the registry is as it was.
ChangeResult changeRegistry(const std::function<bool(Registry&)>& change);

} // namespace cadhost::registry
