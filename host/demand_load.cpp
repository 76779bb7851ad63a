// Registration with the host for loading on demand: the host's own registration call and the
// entries below its product key that name the module's group, commands and file.
#include "host/demand_load.h"

#include <cstring>
#include <string>

#include "host/arx.h"
#include "host/command_table.h"
#include "host/identity.h"
#include "platform/windows.h"

namespace {

constexpr const char kLogicalName[] = "Tarvelin_ARX";
constexpr const char kModuleFileName[] = "Tarvelin.arx";
constexpr const char kRemoved[] = "\nTARVELIN wurde aus der AutoCAD-Umgebung entfernt.";
constexpr const char kModuleRemoved[] = "\nTARVELIN.ARX wurde aus der AutoCAD-Umgebung entfernt.";
constexpr DWORD kModulePathSize = 512;

// Creates the subkey, or opens it where it exists, for writing.
bool createKey(HKEY parent, const char* subKey, HKEY* result) {
  char emptyClass[] = "";
  DWORD disposition = 0;
  return RegCreateKeyExA(parent, subKey, 0, emptyClass, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                         result, &disposition) == ERROR_SUCCESS;
}

// A REG_SZ value takes its text and the terminating zero.
void writeText(HKEY key, const char* name, const char* text, DWORD size) {
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size);
}

void writeText(HKEY key, const char* name, const char* text) {
  writeText(key, name, text, static_cast<DWORD>(std::strlen(text) + 1));
}

void writeLoader(HKEY applicationKey) {
  HMODULE module = GetModuleHandleA(kModuleFileName);
  if (module == nullptr) return;
  char path[kModulePathSize] = {};
  const DWORD length = GetModuleFileNameA(module, path, kModulePathSize);
  // A length that fills the buffer means a cut path: better no Loader than a wrong one.
  if (length == 0 || length >= kModulePathSize) return;
  writeText(applicationKey, "Loader", path, length + 1);
}

} // namespace

int installDemandLoad() {
  const char* productKey = acrxProductKey();
  const std::string applicationsPath = std::string(productKey != nullptr ? productKey : "") + "\\Applications";
  acrxRegisterApp(static_cast<AcadApp::LoadReasons>(AcadApp::kOnCommandInvocation | AcadApp::kOnLoadRequest),
                  kLogicalName, false);
  if (productKey == nullptr) return 0;

  HKEY applicationsKey = nullptr;
  if (!createKey(HKEY_LOCAL_MACHINE, applicationsPath.c_str(), &applicationsKey)) return 0;
  HKEY applicationKey = nullptr;
  const bool applicationOpened = createKey(applicationsKey, kLogicalName, &applicationKey);
  RegCloseKey(applicationsKey);
  if (!applicationOpened) return 0;

  HKEY groupsKey = nullptr;
  if (!createKey(applicationKey, "Groups", &groupsKey)) {
    RegCloseKey(applicationKey);
    return 0;
  }
  writeText(groupsKey, kProductName, kProductName);
  RegCloseKey(groupsKey);

  HKEY commandsKey = nullptr;
  if (createKey(applicationKey, "Commands", &commandsKey)) {
    for (const CommandEntry* row = CommandTable; isCommandRow(*row); ++row)
      writeText(commandsKey, row->globalName, row->globalName);
    RegCloseKey(commandsKey);
    writeLoader(applicationKey);
  }

  HKEY nameKey = nullptr;
  const bool nameOpened = createKey(applicationKey, "Name", &nameKey);
  RegCloseKey(applicationKey);
  if (!nameOpened) return 0;
  writeText(nameKey, kProductName, kProductName);
  RegCloseKey(nameKey);
  return 0;
}

int uninstallDemandLoad() {
  if (acrxUnregisterApp(kLogicalName, false) == AcadApp::eOk ||
      acrxUnregisterApp(kLogicalName, true) == AcadApp::eOk)
    acutPrintf(kRemoved);
  else
    acutPrintf(kModuleRemoved);
  return 0;
}
