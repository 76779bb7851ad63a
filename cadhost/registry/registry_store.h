// The process-wide registry, kept in a REGEDIT4 file that other cadhost processes may share.
// It is read again whenever the file has changed; every change is made under a lock to the file
// as it is then and written back at once, atomically (a temporary file beside the file that the
// path leads to, through symbolic links, then a rename). A file that cannot be parsed is
// reported by openRegistry and from then on never written: the registry is read-only and empty.
// A file that cannot be written (write-protected, or its folder) is left alone, and the failure
// is printed.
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

// Applies change to a copy of the registry as the file holds it now; if change returns true, the
// copy is saved and then becomes the registry. refused: the registry is read-only; notSaved: the
// file could not be written (the reason was printed), and it is as it was. Within a
// RegistryTransaction the copy is saved at its end, and only a failure to lock or read the file
// is seen here.
ChangeResult changeRegistry(const std::function<bool(Registry&)>& change);

// The registry changes made while one lives (those of one input line: a registration's keys
// and values) are one transaction: made under the lock to the file as it was at the first of
// them and written at the end in one go, so that a failure leaves the old file exactly. Until
// then the registry read is the one with the changes; the lock is held from the first change to
// the end. Nested ones join the outermost.
class RegistryTransaction {
public:
  RegistryTransaction();
  ~RegistryTransaction();
  RegistryTransaction(const RegistryTransaction&) = delete;
  RegistryTransaction& operator=(const RegistryTransaction&) = delete;
};

// A new line was typed at the command prompt: a failure to write is told again from now on.
void newInputLine();

} // namespace cadhost::registry
