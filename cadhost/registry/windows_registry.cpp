// The registry functions of platform/windows.h over the registry file. A handle names a key by
// its hive and path, so a handle whose key was removed meanwhile is refused, never dangling.
#include <cstdint>
#include <map>

#include "cadhost/registry/registry_store.h"
#include "platform/windows.h"

namespace cadhost::registry {
namespace {

constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
// Contains both bits above (0x3F includes 0x2 and 0x4), so a predefined hive passes the right
// checks in RegCreateKeyExA and RegSetValueExA.
constexpr REGSAM kAllAccess = 0xF003F;

struct OpenKey {
  Hive hive = Hive::machine;
  KeyPath path;
  REGSAM access = 0;
};

struct Handles {
  // Keyed by the number handed out as the HKEY. resolve returns pointers into this map, and they
  // stay valid while other handles are added.
  std::map<std::uintptr_t, OpenKey> open;
  // Grows by 4 for each opened key and is never set back, so a closed handle's number does not
  // come to mean a later key.
  std::uintptr_t next = 0x1000;
};

Handles& handles() {
  static Handles h;
  return h;
}

// The key a handle stands for; the predefined hives carry every right.
const OpenKey* resolve(HKEY key, OpenKey& predefined) {
  // The hives have no entry in the table, so the caller lends predefined as storage, and the
  // returned pointer is good only while that object lives.
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) {
    predefined = {key == HKEY_LOCAL_MACHINE ? Hive::machine : Hive::currentUser, {}, kAllAccess};
    return &predefined;
  }
  const auto it = handles().open.find(reinterpret_cast<std::uintptr_t>(key));
  return it == handles().open.end() ? nullptr : &it->second;
}

bool keyExists(const OpenKey& key) { return findKey(currentRegistry().root(key.hive), key.path); }

// An unchanged registry counts as success: setting a value to what it already holds is no error
// for the caller. Other results all become ERROR_ACCESS_DENIED.
LONG resultOf(ChangeResult result) {
  return result == ChangeResult::changed || result == ChangeResult::unchanged ? ERROR_SUCCESS
                                                                               : ERROR_ACCESS_DENIED;
}

} // namespace
} // namespace cadhost::registry

using namespace cadhost::registry;

extern "C" LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR /*className*/,
                                DWORD options, REGSAM access, void* /*securityAttributes*/,
                                HKEY* result, DWORD* disposition) {
  if (!result || reserved != 0 || options != REG_OPTION_NON_VOLATILE) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  OpenKey predefined;
  const OpenKey* base = resolve(key, predefined);
  if (!base || !keyExists(*base)) return ERROR_INVALID_HANDLE;
  const auto relative = splitKeyPath(subKey ? subKey : "");
  if (!relative) return ERROR_INVALID_PARAMETER;

  // The new handle keeps the full path from the hive: a base at {"Software"} and the subkey
  // "cadhost\\A" give {"Software", "cadhost", "A"}. A null or empty subkey opens the base key
  // again, with the access asked for here.
  OpenKey opened{base->hive, base->path, access};
  opened.path.insert(opened.path.end(), relative->begin(), relative->end());
  const bool exists = keyExists(opened);
  if (!exists) {
    // The right to create is needed only when the key is missing; opening an existing one does not
    // ask for it.
    if (!(base->access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    const LONG status = resultOf(changeRegistry([&](Registry& registry) {
      createKey(registry.root(opened.hive), opened.path);
      return true;
    }));
    if (status != ERROR_SUCCESS) return status;
  }
  Handles& h = handles();
  const std::uintptr_t id = h.next;
  h.next += 4;
  h.open.emplace(id, std::move(opened));
  *result = reinterpret_cast<HKEY>(id);
  if (disposition) *disposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  return ERROR_SUCCESS;
}

extern "C" LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type,
                               const BYTE* data, DWORD dataSize) {
  if (reserved != 0 || (!data && dataSize != 0) || (valueName && !storableName(valueName)))
    return ERROR_INVALID_PARAMETER;
  OpenKey predefined;
  const OpenKey* target = resolve(key, predefined);
  if (!target || !keyExists(*target)) return ERROR_INVALID_HANDLE;
  if (!(target->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::string bytes(reinterpret_cast<const char*>(data), data ? dataSize : 0);
  const OpenKey where = *target;
  // Carries the reason out of the lambda, which returns false both for a vanished key and for a
  // value that is already the same; only the first is an error.
  bool removed = false;
  const LONG status = resultOf(changeRegistry([&](Registry& registry) {
    // The change is made to the file as it is now: another process may have removed the key.
    RegistryKey* k = findKey(registry.root(where.hive), where.path);
    removed = k == nullptr;
    if (removed) return false;
    const RegistryValue* old = findValue(*k, valueName ? valueName : "");
    // Type and bytes must both match, so the same bytes under another type are still written.
    if (old && old->type == type && old->data == bytes) return false;
    setValue(*k, valueName ? valueName : "", type, std::move(bytes));
    return true;
  }));
  return removed ? ERROR_INVALID_HANDLE : status;
}

extern "C" LONG RegCloseKey(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT)
    return ERROR_SUCCESS;
  // Drops the handle only, the key stays in the registry. Closing the same handle twice gives
  // ERROR_INVALID_HANDLE the second time.
  return handles().open.erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS
                                                                       : ERROR_INVALID_HANDLE;
}
