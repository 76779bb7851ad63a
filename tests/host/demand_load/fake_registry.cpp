// A recording stand-in for the registry and module functions the demand-load registration
// calls. A unit test only: the end-to-end tests use cadhost's registry file.
#include "tests/host/demand_load/fake_registry.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/arx.h"
#include "platform/windows.h"

namespace fakeregistry {

// One object serves the fakes and the tests, created on first use, so no order of static
// initialisation matters.
State& state() {
  static State s;
  return s;
}

// Assigns into the same object, so references taken from state() earlier stay valid and see the
// fresh values.
void reset() { state() = State{}; }

namespace {

// A key handle is its index in keyPaths plus one.
const std::string& pathOf(HKEY key) {
  // The predefined root is compared first because it is no index into keyPaths. For other handles,
  // 1 means keyPaths[0]; a null or unknown handle makes at() throw.
  static const std::string machine = "HKLM";
  if (key == HKEY_LOCAL_MACHINE) return machine;
  return state().keyPaths.at(reinterpret_cast<std::uintptr_t>(key) - 1);
}

} // namespace

} // namespace fakeregistry

using fakeregistry::state;

extern "C" {

const char* acrxProductKey() { return state().productKeyKnown ? "Software\\Host\\R16" : nullptr; }

AcadApp::ErrorStatus acrxRegisterApp(AcadApp::LoadReasons reasons, const char* logicalName, bool currentUser) {
  state().log.push_back("register " + std::to_string(reasons) + " " + logicalName + (currentUser ? " user" : " machine"));
  return AcadApp::eOk;
}

AcadApp::ErrorStatus acrxUnregisterApp(const char* logicalName, bool currentUser) {
  state().log.push_back(std::string("unregister ") + logicalName + (currentUser ? " user" : " machine"));
  // The two registrations have separate results, so a test can let one removal fail and the other
  // succeed.
  return currentUser ? state().unregisterUser : state().unregisterMachine;
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options,
                     REGSAM access, void* securityAttributes, HKEY* result, DWORD* disposition) {
  const std::string path = fakeregistry::pathOf(key) + "\\" + subKey;
  // A deviating argument does not fail the call. It adds a suffix to the log entry, which then no
  // longer equals the expected one.
  const bool asAgreed = reserved == 0 && className != nullptr && className[0] == '\0' && options == 0 &&
                        access == 0x20006 && securityAttributes == nullptr && disposition != nullptr;
  state().log.push_back("create " + path + (asAgreed ? "" : " (unexpected arguments)"));
  // The comparison uses the subkey as passed, not the full path. A refused creation is logged but
  // yields no handle and leaves openKeys alone.
  if (state().failingKey == subKey) return ERROR_ACCESS_DENIED;
  // The path is stored before its handle is taken from the size, so the first key gets 1 and no
  // handle is null.
  state().keyPaths.push_back(path);
  *result = reinterpret_cast<HKEY>(state().keyPaths.size());
  *disposition = REG_CREATED_NEW_KEY;
  // Counts up here and down in RegCloseKey, so zero at the end means that closes balance the
  // successful creations.
  ++state().openKeys;
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize) {
  // The length comes from dataSize, while c_str() below stops at the first null. The logged size
  // thus shows a counted terminator: "Tarvelin" passed with its null gives "=Tarvelin (9)".
  const std::string text(reinterpret_cast<const char*>(data), dataSize);
  state().log.push_back("set " + fakeregistry::pathOf(key) + " " + valueName + "=" + text.c_str() + " (" +
                        std::to_string(dataSize) + (type == REG_SZ && reserved == 0 ? "" : ", not REG_SZ") + ")");
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  state().log.push_back("close " + fakeregistry::pathOf(key));
  // The path stays in keyPaths, since removing it would shift the index behind every later handle.
  --state().openKeys;
  return ERROR_SUCCESS;
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  state().log.push_back(std::string("module ") + moduleName);
  // Any non-null value would do, because GetModuleFileNameA below ignores the handle.
  return state().moduleLoaded ? reinterpret_cast<HMODULE>(0x1000) : nullptr;
}

DWORD GetModuleFileNameA(HMODULE, LPSTR fileName, DWORD size) {
  state().log.push_back("filename " + std::to_string(size));
  const std::string& path = state().modulePath;
  // As in Windows, a short buffer is filled without a terminator and its size returned. The
  // default path has 21 characters, so size 21 is cut and size 22 fits and returns 21.
  if (path.size() >= size) {
    std::memcpy(fileName, path.data(), size);
    return size;
  }
  std::memcpy(fileName, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}

int acutPrintf(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  // Longer output is cut to 1023 characters plus the terminator.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  state().printed += text;
  return RTNORM;
}

} // extern "C"

// The table's other handlers are not reached here.
int runTransformCommand() { return 0; }
int shearImage() { return 0; }
int sendToBack() { return 0; }
int bringToFront() { return 0; }
int runAboutDialog() { return 0; }
