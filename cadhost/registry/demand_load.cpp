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
  bool tried = false;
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
    if (!listed || entry.tried) continue;
    entry.tried = true;
    const auto& app = entry.application;
    const std::string loader = latin1ToUtf8(app.loader.string());
    std::error_code ec;
    if (!std::filesystem::is_regular_file(loader, ec)) {
      print("Cannot demand-load " + latin1ToUtf8(app.logicalName) + " for " + std::string(name) + ": " + loader +
            " does not exist.\n");
      return false;
    }
    const modules::LoadResult loaded = modules::loadModule(loader);
    if (!loaded.message.empty()) print(loaded.message + "\n");
    if (!loaded.ok) return false;
    return modules::findCommand(name).has_value();
  }
  return false;
}

} // namespace cadhost
