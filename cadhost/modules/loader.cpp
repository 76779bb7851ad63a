#include "cadhost/modules/loader.h"

#include "cadhost/io/console.h"
#include "cadhost/faults/fault_codes.h"
#include "cadhost/faults/fault_guard.h"
#include "cadhost/modules/command_stack.h"
#include "cadhost/modules/module_address.h"
#include "cadhost/modules/module_calls.h"
#include "cadhost/modules/module_records.h"
#include "cadhost/session/session.h"
#include "platform/windows.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace cadhost::modules {
namespace {

bool sameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Gives an empty path when the link cannot be read; a name joined to that stays relative to the
// current folder.
fs::path programFolder() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path{} : program.parent_path();
}

bool isSharedObject(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  char magic[4] = {};
  // The literal is split because E is a hex digit and would otherwise be read as part of the \x7f
  // escape. A file shorter than four bytes fails the read and gives false.
  return file.read(magic, 4) && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
}

// The message is sent under the fault guard, so a module that faults in its handler does not
// take the host with it. platformCallGuarded takes a function without arguments: the call
// in progress waits here.
struct PendingMessage {
  ModuleRecord* record;
  AcRx::AppMsgCode message;
};
// The innermost message in progress, or null between messages.
PendingMessage* pendingMessage = nullptr;

int sendPending() { return pendingMessage->record->entry(pendingMessage->message, pendingMessage->record); }

// The module's answer, or kRetError after a fault (reported on stderr).
AcRx::AppRetCode sendMessage(ModuleRecord& record, AcRx::AppMsgCode message) {
  if (record.info.broken) return AcRx::kRetError;
  PendingMessage call{&record, message};
  PendingMessage* outer = pendingMessage;
  pendingMessage = &call;
  const ModuleCall counted(record.info.instance);
  int answer = AcRx::kRetOK;
  const DWORD fault = platformCallGuarded(sendPending, &answer);
  pendingMessage = outer;
  if (fault != 0) {
    char code[16];
    std::snprintf(code, sizeof code, "%X", static_cast<unsigned>(fault));
    printError("cadhost: module " + record.info.fileName + " faulted with code " + code + " on message " +
               std::to_string(static_cast<int>(message)) + "\n");
    return AcRx::kRetError;
  }
  return answer == AcRx::kRetError ? AcRx::kRetError : AcRx::kRetOK;
}

// The dynamic loader runs a module's static constructors inside dlopen and its destructors inside
// dlclose, so both run under the guard, which here catches abort() too. platformCallGuarded takes
// a function without arguments: the library being opened or closed waits here.
struct PendingLibrary {
  const char* path = nullptr; // to open
  void* library = nullptr;    // opened, or to close
};
PendingLibrary* pendingLibrary = nullptr;

int openPending() {
  pendingLibrary->library = dlopen(pendingLibrary->path, RTLD_NOW | RTLD_LOCAL);
  return 0;
}

int closePending() { return dlclose(pendingLibrary->library); }

DWORD callWithLibrary(int (*call)(), PendingLibrary& library) {
  PendingLibrary* outer = pendingLibrary;
  pendingLibrary = &library;
  const DWORD fault = faults::callGuardedCatchingAbort(call, nullptr);
  pendingLibrary = outer;
  return fault;
}

std::string faultText(DWORD fault) {
  char code[16];
  std::snprintf(code, sizeof code, "%X", static_cast<unsigned>(fault));
  return std::string(faults::faultName(fault)) + " (code " + code + ")";
}

// Files whose static constructors faulted: the dynamic loader keeps such a file half loaded, and
// would hand it out again without running the rest of them.
std::vector<fs::path>& halfLoaded() {
  static std::vector<fs::path> paths;
  return paths;
}

// Forgets what the module registered, then unmaps it and drops its record. A fault in its static
// destructors leaves it mapped: the record stays, marked broken, so nothing calls into it again
// and its address still names it. Empty, or the fault.
std::string discard(std::vector<std::unique_ptr<ModuleRecord>>::iterator it) {
  ModuleRecord& record = **it;
  removeCommandsOf(record.info.instance);
  if (const auto forget = session().hooks.moduleUnloading) forget(record.info.instance);
  PendingLibrary library{nullptr, record.library};
  const DWORD fault = callWithLibrary(closePending, library);
  if (fault != 0) {
    record.info.broken = true;
    return faultText(fault);
  }
  moduleRecords().erase(std::find_if(moduleRecords().begin(), moduleRecords().end(),
                                     [&](const auto& r) { return r.get() == &record; }));
  return {};
}

std::vector<std::unique_ptr<ModuleRecord>>::iterator findByName(std::string_view name) {
  auto& records = moduleRecords();
  const fs::path given(name);
  std::error_code error;
  // The stored paths are canonical, so the given one is resolved likewise, links included, before
  // comparing. weakly_canonical also accepts a path that does not exist, such as a bare module
  // name.
  const fs::path real = fs::weakly_canonical(fs::absolute(given, error), error);
  return std::find_if(records.begin(), records.end(), [&](const std::unique_ptr<ModuleRecord>& r) {
    const std::string& file = r->info.fileName;
    if (sameText(file, name) || r->info.path == real) return true;
    // ".arx" may be left out.
    return file.size() > 4 && sameText(std::string_view(file).substr(file.size() - 4), ".arx") &&
           sameText(std::string_view(file).substr(0, file.size() - 4), name);
  });
}

} // namespace

// Records are held by pointer, so their addresses stay the same as the list grows or shrinks. This
// matters because a record's address is the application id given to its module.
std::vector<std::unique_ptr<ModuleRecord>>& moduleRecords() {
  static std::vector<std::unique_ptr<ModuleRecord>> records;
  return records;
}

HINSTANCE moduleReceivingMessage() { return pendingMessage != nullptr ? pendingMessage->record->info.instance : nullptr; }

// Only compares addresses and never dereferences the argument, so a null or outdated pointer
// simply finds nothing.
ModuleRecord* recordForApplicationId(const void* applicationId) {
  for (const auto& record : moduleRecords())
    if (record.get() == applicationId) return record.get();
  return nullptr;
}

fs::path resolveModulePath(std::string_view nameOrPath) {
  fs::path path{std::string(nameOrPath)};
  // "tools" becomes "tools.arx", while "tools.v2" already has an extension and stays as it is.
  if (!path.has_extension()) path += ".arx";
  // A name with a folder is taken literally; only bare names are searched for, first in the
  // current folder and then beside the program.
  if (path.has_parent_path() || path.is_absolute()) return path;
  std::error_code error;
  if (fs::exists(path, error)) return path;
  const fs::path besideProgram = programFolder() / path;
  if (fs::exists(besideProgram, error)) return besideProgram;
  return path;
}

// Says where a module that was not found was looked for, so that the user can give a path.
std::string notFound(const fs::path& path) {
  std::string text = "Cannot find module \"" + path.string() + "\"";
  if (!path.has_parent_path() && !path.is_absolute()) {
    std::error_code error;
    const fs::path here = fs::current_path(error);
    text += " (looked in " + (error ? std::string("the current folder") : here.string()) + " and in " +
            programFolder().string() + "; give its path)";
  }
  return text + ".";
}

LoadResult loadModule(std::string_view nameOrPath) {
  if (nameOrPath.empty()) return {false, "No module named."};
  const fs::path path = resolveModulePath(nameOrPath);
  const std::string shown = path.filename().string();
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return {false, notFound(path)};
  const fs::path real = fs::canonical(path, error);
  if (error) return {false, "Cannot find module \"" + path.string() + "\"."};
  for (const auto& record : moduleRecords()) {
    if (record->info.path == real) return {false, shown + " is already loaded."};
    // A second copy would register the same commands and AutoLISP functions over the first's.
    if (sameText(record->info.fileName, shown))
      return {false, shown + " is already loaded from " + record->info.path.string() + "; \"" + path.string() +
                         "\" was not loaded."};
  }
  if (!isSharedObject(real)) return {false, "\"" + path.string() + "\" is not a module."};

  if (std::find(halfLoaded().begin(), halfLoaded().end(), real) != halfLoaded().end())
    return {false, shown + " faulted while it was loaded before; it cannot be loaded again until cadhost is restarted."};

  dlerror();
  PendingLibrary opening{real.c_str(), nullptr};
  if (const DWORD fault = callWithLibrary(openPending, opening); fault != 0) {
    halfLoaded().push_back(real);
    return {false, shown + " faulted while it was loaded: " + faultText(fault) + ". It was not loaded."};
  }
  void* library = opening.library;
  if (library == nullptr) {
    const char* reason = dlerror();
    return {false, "\"" + path.string() + "\" cannot be loaded: " + (reason != nullptr ? reason : "unknown reason")};
  }
  auto entry = reinterpret_cast<EntryPoint>(dlsym(library, "acrxEntryPoint"));
  if (entry == nullptr) {
    dlclose(library);
    return {false, "\"" + path.string() + "\" is not a module: it has no acrxEntryPoint."};
  }
  for (const auto& record : moduleRecords())
    if (record->library == library) { // the same file under another name
      dlclose(library);
      return {false, shown + " is already loaded."};
    }

  auto record = std::make_unique<ModuleRecord>();
  record->info.fileName = shown;
  record->info.path = real;
  record->info.instance = moduleOfAddress(reinterpret_cast<const void*>(entry));
  record->library = library;
  record->entry = entry;
  ModuleRecord& loaded = *moduleRecords().emplace_back(std::move(record));

  if (sendMessage(loaded, AcRx::kInitAppMsg) == AcRx::kRetError) {
    const std::string fault = discard(std::find_if(moduleRecords().begin(), moduleRecords().end(),
                                                   [&](const auto& r) { return r.get() == &loaded; }));
    if (!fault.empty())
      return {false, shown + " failed to initialise, and faulted while it was unloaded: " + fault +
                         ". It stays loaded, marked broken."};
    return {false, shown + " failed to initialise and was unloaded."};
  }
  sendMessage(loaded, AcRx::kLoadDwgMsg);
  return {true, shown + " loaded."};
}

LoadResult unloadModule(std::string_view name) {
  const auto it = findByName(name);
  if (it == moduleRecords().end()) {
    std::string loaded;
    for (const auto& record : moduleRecords()) loaded += (loaded.empty() ? "" : ", ") + record->info.fileName;
    return {false, std::string(name) + " is not loaded." +
                       (loaded.empty() ? std::string(" No module is loaded.") : " Loaded: " + loaded + ".")};
  }
  ModuleRecord& record = **it;
  const std::string shown = record.info.fileName;
  if (record.info.broken)
    return {false, shown + " is broken (it faulted while it was unloaded) and stays loaded until cadhost ends."};
  if (record.info.locked) return {false, shown + " is locked and cannot be unloaded."};
  // Unmapping a module while a call into it is in progress would return into code that is gone.
  if (callsInto(record.info.instance) > 0) return {false, shown + " is running and cannot be unloaded now."};
  if (sendMessage(record, AcRx::kUnloadAppMsg) == AcRx::kRetError)
    return {false, shown + " refused to unload."};
  // The message may have changed the list: find the record again.
  const auto again = std::find_if(moduleRecords().begin(), moduleRecords().end(),
                                  [&](const auto& r) { return r.get() == &record; });
  if (again != moduleRecords().end()) {
    const std::string fault = discard(again);
    if (!fault.empty())
      return {false, shown + " faulted while it was unloaded: " + fault + ". It stays loaded, marked broken."};
  }
  return {true, shown + " unloaded."};
}

void unloadAllModules() {
  auto& records = moduleRecords();
  // Newest first. A broken module's code is left alone; its record stays to the end.
  for (std::size_t i = records.size(); i-- > 0;) {
    if (i >= records.size() || records[i]->info.broken) continue;
    const ModuleRecord* record = records[i].get();
    const std::string name = record->info.fileName;
    sendMessage(*records[i], AcRx::kUnloadAppMsg);
    // The message may have changed the list: find the record again.
    const auto it = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.get() == record; });
    if (it == records.end()) continue;
    const std::string fault = discard(it);
    if (!fault.empty())
      std::fprintf(stderr, "cadhost: module %s faulted while it was unloaded: %s\n", name.c_str(), fault.c_str());
  }
}

// Returns copies, which stay valid after modules are unloaded.
std::vector<LoadedModule> loadedModules() {
  std::vector<LoadedModule> all;
  for (const auto& record : moduleRecords()) all.push_back(record->info);
  return all;
}

void drawingOpened() {
  if (const auto reset = session().hooks.drawingOpened) reset();
  // By index: a module's answer may load or unload others.
  for (std::size_t i = 0; i < moduleRecords().size(); ++i) sendMessage(*moduleRecords()[i], AcRx::kLoadDwgMsg);
}

// The pointer leads into the module's record and is valid only until that module is unloaded.
const LoadedModule* findModuleByInstance(HINSTANCE instance) {
  for (const auto& record : moduleRecords())
    if (record->info.instance == instance) return &record->info;
  return nullptr;
}

} // namespace cadhost::modules
