// The module loader (the dynamic linker of the host): loads module files with the dynamic
// loader, sends them their application messages, unloads them, and knows what is loaded.
#pragma once

#include "host/arx.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cadhost::modules {

struct LoadedModule {
  std::string fileName;        // "Tarvelin.arx"
  std::filesystem::path path;  // the file's real (absolute, resolved) path
  HINSTANCE instance = nullptr; // the address the module is mapped at
  bool locked = true;          // until the module unlocks itself, it cannot be unloaded
  bool mdiAware = false;
  bool broken = false;         // its static destructors faulted: it stays mapped, and is never called
};

struct LoadResult {
  bool ok = false;
  std::string message; // UTF-8, one line without newline: what to tell the user
};

// Turns what a user typed into a module path: a name without an extension gets ".arx"; a name
// without a folder is looked for in the current folder, then beside the cadhost program.
std::filesystem::path resolveModulePath(std::string_view nameOrPath);

// Loads a module (dlopen with RTLD_NOW, so a missing host symbol is reported at once), sends
// message 1 and then message 3 for the open drawing. A file that is not a module, one without
// acrxEntryPoint, or one already loaded is refused and nothing changes. The module's static
// constructors run under the fault guard: one that faults (or aborts) refuses the module, and
// the file is refused again until the program ends, as the dynamic loader keeps it half loaded.
LoadResult loadModule(std::string_view nameOrPath);

// Unloads a module named by file name (case-insensitive, ".arx" may be left out) or path:
// message 2, then every command and AutoLISP function it registered is forgotten (the latter
// through session().hooks), then it is unmapped. A locked module is refused. A fault (or abort) in its static destructors leaves it
// mapped, marked broken: it is never called again, and stays loaded to the end.
LoadResult unloadModule(std::string_view name);

// Unloads every module, newest first, locked or not (the end of the program).
void unloadAllModules();

// The modules loaded, in load order.
std::vector<LoadedModule> loadedModules();

// A new drawing was opened: its AutoLISP starts empty (through session().hooks), and every loaded
// module gets message 3.
void drawingOpened();

// The module mapped at this address, or null.
const LoadedModule* findModuleByInstance(HINSTANCE instance);

// The object registered under "DynamicLinker".
AcRxDynamicLinker& dynamicLinker();

} // namespace cadhost::modules
