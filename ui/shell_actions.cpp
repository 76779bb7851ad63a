/*
 * Opens the module's help file and the maker's web page by handing a path or an address to the
 * Windows shell. Each returns without opening anything when its target can't be named.
 */
#include "ui/shell_actions.h"

#include <cstring>

#include "host/arx.h"
#include "host/identity.h"
#include "platform/windows.h"

namespace {

// A build setting: given empty, the logos open nothing.
#ifdef TARVELIN_MAKER_WEB_ADDRESS
constexpr const char* kConfiguredAddress = TARVELIN_MAKER_WEB_ADDRESS;
#else
constexpr const char* kConfiguredAddress = kMakerWebAddress;
#endif

constexpr const char* kModuleFileName = "Tarvelin.arx";
constexpr DWORD kModulePathSize = 512;

} // namespace

// Null and empty settings both come back as nullptr, so a caller has one case to test.
const char* makerWebAddress() {
  return kConfiguredAddress != nullptr && *kConfiguredAddress != '\0' ? kConfiguredAddress
                                                                      : nullptr;
}

void openCompiledHelp() {
  acutPrintf("\nTarvelin-Hilfe");
  HMODULE module = GetModuleHandleA(kModuleFileName);
  if (module == nullptr) return;
  char path[kModulePathSize] = {};
  GetModuleFileNameA(module, path, kModulePathSize);
  // A path too long for the buffer is cut and may lack its terminator, which strlen needs.
  path[kModulePathSize - 1] = '\0';
  const std::size_t length = std::strlen(path);
  // Shorter than the extension it replaces: no help file can be named from it.
  if (length < 4) return;
  // Four characters replace four, so "Tarvelin.arx" becomes "Tarvelin.chm" and the terminator
  // stays in place.
  std::memcpy(path + length - 4, ".chm", 4);
  ShellExecuteA(nullptr, "open", path, nullptr, nullptr, SW_SHOWNORMAL);
}

void openMakerWebPage() {
  const char* address = makerWebAddress();
  if (address == nullptr) return;
  ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
}
