// acrxProductKey, acrxRegisterApp and acrxUnregisterApp, and reading the demand-load entries.
#include "cadhost/registry/applications.h"

#include "cadhost/registry/registry_store.h"
#include "host/arx.h"

namespace cadhost::registry {
namespace {

// Refuses null and empty names, and names that could not stand as one key: a backslash separates
// keys in a path, and a key's section header takes one line of the file, so CR and LF are out too.
bool validLogicalName(const char* name) {
  return name && *name && std::string_view(name).find('\\') == std::string_view::npos && storableName(name);
}

// Yields nothing for a missing value, another type or a size other than four bytes. The bytes are
// stored lowest first, so the loop runs from index 3 down: 0C 00 00 00 gives 12.
std::optional<DWORD> dwordOf(const RegistryValue* value) {
  if (!value || value->type != REG_DWORD || value->data.size() != 4) return std::nullopt;
  DWORD number = 0;
  for (int i = 3; i >= 0; --i) number = number << 8 | static_cast<unsigned char>(value->data[i]);
  return number;
}

// The caller says what an unchanged registry means: registering what is already there is eOk,
// unregistering an absent key is eKeyNotFound. Both refused and notSaved end as eRegistryError.
AcadApp::ErrorStatus statusOf(ChangeResult result, AcadApp::ErrorStatus unchanged) {
  switch (result) {
  case ChangeResult::changed: return AcadApp::eOk;
  case ChangeResult::unchanged: return unchanged;
  default: return AcadApp::eRegistryError;
  }
}

} // namespace

KeyPath applicationPath(std::string_view logicalName) {
  // Dereferenced unchecked because kProductKey is a constant without empty parts, for which
  // splitKeyPath returns a path.
  KeyPath path = *splitKeyPath(kProductKey);
  path.emplace_back("Applications");
  path.emplace_back(logicalName);
  return path;
}

std::vector<DemandLoadApplication> demandLoadApplications(const Registry& registry) {
  std::vector<DemandLoadApplication> found;
  KeyPath applications = *splitKeyPath(kProductKey);
  applications.emplace_back("Applications");
  for (const Hive hive : {Hive::machine, Hive::currentUser}) {
    const RegistryKey* list = findKey(registry.root(hive), applications);
    if (!list) continue;
    for (const RegistryKey& app : list->subkeys) {
      const auto reasons = dwordOf(findValue(app, kLoadReasonsValue));
      // The disabled bit wins even when the command-invocation bit is set as well.
      if (!reasons || !(*reasons & AcadApp::kOnCommandInvocation) || (*reasons & AcadApp::kLoadDisabled))
        continue;
      const RegistryValue* loader = findValue(app, "Loader");
      const auto loaderText = loader ? valueText(*loader) : std::nullopt;
      if (!loaderText || loaderText->empty()) continue;
      DemandLoadApplication entry{hive, app.name, *loaderText, {}};
      if (const RegistryKey* commands = findKey(app, {"Commands"}))
        for (const RegistryValue& command : commands->values) {
          // The value's name is the local name, its data the global one.
          if (!command.name.empty()) entry.commands.push_back(command.name);
          // The global name is added only if it differs by more than letter case: LINE with data
          // "line" gives one entry, LINE with data "STRICH" gives two.
          if (const auto global = valueText(command); global && !global->empty() && !sameName(*global, command.name))
            entry.commands.push_back(*global);
        }
      found.push_back(std::move(entry));
    }
  }
  return found;
}

} // namespace cadhost::registry

using namespace cadhost::registry;

extern "C" const char* acrxProductKey() { return kProductKey; }

extern "C" AcadApp::ErrorStatus acrxRegisterApp(AcadApp::LoadReasons reasons, const char* logicalName,
                                                bool currentUser) {
  if (!validLogicalName(logicalName)) return AcadApp::eInvalidInput;
  const Hive hive = currentUser ? Hive::currentUser : Hive::machine;
  std::string data(4, '\0');
  // Lowest byte first, the order that dwordOf reads: 0x0C becomes 0C 00 00 00.
  for (int i = 0; i < 4; ++i) data[i] = static_cast<char>(static_cast<DWORD>(reasons) >> (8 * i) & 0xFF);
  return statusOf(changeRegistry([&](Registry& registry) {
                    bool created = false;
                    RegistryKey& app = createKey(registry.root(hive), applicationPath(logicalName), &created);
                    const RegistryValue* old = findValue(app, kLoadReasonsValue);
                    // Returning false keeps changeRegistry from rewriting the file when the same
                    // reasons are already recorded.
                    if (!created && old && old->type == REG_DWORD && old->data == data) return false;
                    setValue(app, kLoadReasonsValue, REG_DWORD, data);
                    return true;
                  }),
                  AcadApp::eOk);
}

extern "C" AcadApp::ErrorStatus acrxUnregisterApp(const char* logicalName, bool currentUser) {
  if (!validLogicalName(logicalName)) return AcadApp::eInvalidInput;
  const Hive hive = currentUser ? Hive::currentUser : Hive::machine;
  return statusOf(changeRegistry([&](Registry& registry) {
                    // The key goes with everything below it, its Commands included; false for an
                    // absent key ends as eKeyNotFound.
                    return removeKey(registry.root(hive), applicationPath(logicalName));
                  }),
                  AcadApp::eKeyNotFound);
}
