// The dynamic linker's locks, and the registration of modules that serve several drawings.
#include "cadhost/modules/loader.h"
#include "cadhost/modules/module_records.h"

#include <algorithm>
#include <cctype>

namespace cadhost::modules {
namespace {

bool sameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

class DynamicLinker final : public AcRxDynamicLinker {
public:
  bool unlockApplication(void* applicationId) const override { return setLocked(applicationId, false); }
  bool lockApplication(void* applicationId) const override { return setLocked(applicationId, true); }
  // Accepts the file name with or without its extension, in any letter case: "TOOLS" and
  // "tools.arx" both match Tools.arx. An unknown name counts as not locked.
  bool isApplicationLocked(const char* name) const override {
    if (name == nullptr) return false;
    for (const auto& record : moduleRecords()) {
      const std::string& file = record->info.fileName;
      // Without a dot, rfind gives npos and the stem is the whole name.
      const std::string_view stem = std::string_view(file).substr(0, file.rfind('.'));
      if (sameText(file, name) || sameText(stem, name)) return record->info.locked;
    }
    return false;
  }

private:
  // The lock is a flag, not a count: one unlock undoes any number of locks. The result tells
  // whether the id belongs to a loaded module, not whether the flag changed. unloadModule refuses
  // while it is set.
  static bool setLocked(void* applicationId, bool locked) {
    ModuleRecord* record = recordForApplicationId(applicationId);
    if (record == nullptr) return false;
    record->info.locked = locked;
    return true;
  }
};

} // namespace

AcRxDynamicLinker& dynamicLinker() {
  static DynamicLinker linker;
  return linker;
}

} // namespace cadhost::modules

// The id is the record pointer that the module received with its message; any other pointer
// changes nothing and gives false.
extern "C" bool acrxRegisterAppMDIAware(void* applicationId) {
  cadhost::modules::ModuleRecord* record = cadhost::modules::recordForApplicationId(applicationId);
  if (record == nullptr) return false;
  record->info.mdiAware = true;
  return true;
}
