#include "cadhost/registry/demand_load.h"

#include <set>
#include <string>
#include <tuple>

#include "cadhost/io/console.h"
#include "cadhost/modules/command_stack.h"
#include "cadhost/modules/loader.h"
#include "cadhost/registry/applications.h"
#include "cadhost/registry/registry_store.h"

namespace cadhost {
namespace {

// Applications whose module could not be loaded: not tried again in this run, so that the
// message comes once. Named by hive, logical name and Loader path.
using Tried = std::tuple<int, std::string, std::string>;

std::set<Tried>& failed() {
  static std::set<Tried> all;
  return all;
}

} // namespace

void startRegistry(const std::filesystem::path& file) {
  const std::string error = registry::openRegistry(file);
  if (!error.empty()) print(error + "\n");
  failed().clear();
}

bool demandLoadCommand(std::string_view name) {
  // The entries as the registry holds them now: another process may have changed them.
  for (const auto& app : registry::demandLoadApplications(registry::currentRegistry())) {
    bool listed = false;
    // Command names are Latin-1 in the registry, what the user typed is UTF-8.
    for (const auto& command : app.commands) listed = listed || registry::sameName(latin1ToUtf8(command), name);
    const Tried key{static_cast<int>(app.hive), app.logicalName, app.loader.string()};
    if (!listed || failed().contains(key)) continue;
    // The Loader value holds the module path's bytes as the file system has them.
    const std::string& loader = app.loader.native();
    std::error_code ec;
    failed().insert(key);
    if (!std::filesystem::is_regular_file(app.loader, ec)) {
      print("Cannot demand-load " + latin1ToUtf8(app.logicalName) + " for " + std::string(name) + ": " + loader +
            " does not exist.\n");
      return false;
    }
    const modules::LoadResult loaded = modules::loadModule(loader);
    if (!loaded.message.empty()) print(loaded.message + "\n");
    if (!loaded.ok || !modules::findCommand(name)) return false;
    // Loaded and serving the command: after an ARXUNLOAD it may be loaded again.
    failed().erase(key);
    return true;
  }
  return false;
}

} // namespace cadhost
