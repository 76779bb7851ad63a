// The registry in memory: two hives (the machine's and the current user's), each a tree of keys
// holding named values. Key and value names compare without case, as on Windows, and keep the
// case they were created with.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows.h"

namespace cadhost::registry {

struct RegistryValue {
  std::string name; // empty: the key's default value
  DWORD type = REG_NONE;
  std::string data; // the bytes as stored; a REG_SZ value keeps its terminating zero
  bool operator==(const RegistryValue&) const = default;
};

struct RegistryKey {
  std::string name;
  std::vector<RegistryValue> values; // in the order they were first set
  std::vector<RegistryKey> subkeys;  // in the order they were created
  bool operator==(const RegistryKey&) const = default;
};

enum class Hive { machine, currentUser };

struct Registry {
  RegistryKey machine{"HKEY_LOCAL_MACHINE", {}, {}};
  RegistryKey currentUser{"HKEY_CURRENT_USER", {}, {}};

  RegistryKey& root(Hive hive) { return hive == Hive::machine ? machine : currentUser; }
  const RegistryKey& root(Hive hive) const { return hive == Hive::machine ? machine : currentUser; }
  bool operator==(const Registry&) const = default;
};

using KeyPath = std::vector<std::string>;

// "Software\\cadhost" into its parts; an empty text is the empty path. Empty parts (a leading,
// doubled or trailing backslash) and line ends make the path invalid.
std::optional<KeyPath> splitKeyPath(std::string_view text);

bool sameName(std::string_view a, std::string_view b);
// A name the registry file can hold: no line end in it.
bool storableName(std::string_view name);

RegistryKey* findKey(RegistryKey& root, const KeyPath& path);
const RegistryKey* findKey(const RegistryKey& root, const KeyPath& path);
// Creates the missing keys along the path; created tells whether the last one is new.
RegistryKey& createKey(RegistryKey& root, const KeyPath& path, bool* created = nullptr);
// Removes the key with everything below it. False if there was no such key (the root itself is
// never removed).
bool removeKey(RegistryKey& root, const KeyPath& path);

const RegistryValue* findValue(const RegistryKey& key, std::string_view name);
void setValue(RegistryKey& key, std::string_view name, DWORD type, std::string data);
bool removeValue(RegistryKey& key, std::string_view name);

// A REG_SZ value's text without its terminating zero; nullopt for other types.
std::optional<std::string> valueText(const RegistryValue& value);
// A REG_SZ value's bytes for this text.
std::string textData(std::string_view text);

} // namespace cadhost::registry
