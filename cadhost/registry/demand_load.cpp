#include "cadhost/registry/demand_load.h"

#include <vector>

#include "cadhost/app/console.h"
#include "cadhost/modules/command_stack.h"
#include "cadhost/modules/loader.h"
#include "cadhost/registry/applications.h"
#include "cadhost/registry/registry_store.h"

namespace cadhost {
namespace {

struct Entry {
  registry::DemandLoadApplication application;
  bool failed = false; // not to be tried again in this run
};

std::vector<Entry>& entries() {
  static std::vector<Entry> list;
  return list;
}

} // namespace

void startRegistry(const std::filesystem::path& file) {
  const std::string error = registry::openRegistry(file);
  if (!error.empty()) print(error + "\n");
  entries().clear();
  for (auto& app : registry::demandLoadApplications(registry::currentRegistry()))
    entries().push_back({std::move(app), false});
}

bool demandLoadCommand(std::string_view name) {
  for (Entry& entry : entries()) {
    bool listed = false;
    // Registry texts are Latin-1, what the user typed is UTF-8.
    for (const auto& command : entry.application.commands)
      listed = listed || registry::sameName(latin1ToUtf8(command), name);
    if (!listed || entry.failed) continue;
    const auto& app = entry.application;
    const std::string loader = latin1ToUtf8(app.loader.string());
    std::error_code ec;
    // A failed application is not tried again in this run, so its message comes once.
    entry.failed = true;
    if (!std::filesystem::is_regular_file(loader, ec)) {
      print("Cannot demand-load " + latin1ToUtf8(app.logicalName) + " for " + std::string(name) + ": " + loader +
            " does not exist.\n");
      return false;
    }
    const modules::LoadResult loaded = modules::loadModule(loader);
    if (!loaded.message.empty()) print(loaded.message + "\n");
    if (!loaded.ok || !modules::findCommand(name)) return false;
    // Loaded and serving the command: after an ARXUNLOAD it may be loaded again.
    entry.failed = false;
    return true;
  }
  return false;
}

} // namespace cadhost
