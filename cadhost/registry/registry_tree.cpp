/*
 * Holds the operations on the registry tree in memory: splitting paths, finding, creating and
 * removing keys, and reading and setting values. Every lookup goes through sameName, so names
 * match regardless of letter case while keeping the spelling they were first stored with. Keys are
 * searched one path part at a time from a root that the caller supplies. Nothing here touches the
 * file.
 */
#include "cadhost/registry/registry_tree.h"

#include <algorithm>
#include <cctype>

namespace cadhost::registry {

std::optional<KeyPath> splitKeyPath(std::string_view text) {
  KeyPath path;
  if (text.empty()) return path;
  for (;;) {
    const std::size_t slash = text.find('\\');
    const std::string_view part = text.substr(0, slash);
    // A leading, trailing or doubled backslash gives an empty part and refuses the whole path:
    // "a\\b" fails, "a\b" gives two parts.
    if (part.empty() || !storableName(part)) return std::nullopt;
    path.emplace_back(part);
    if (slash == std::string_view::npos) return path;
    text.remove_prefix(slash + 1);
  }
}

bool storableName(std::string_view name) { return name.find_first_of("\r\n") == std::string_view::npos; }

bool sameName(std::string_view a, std::string_view b) {
  // Passing both ends makes names of different length unequal. The casts are needed because
  // tolower is undefined for negative char values, which Latin-1 letters can be.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

namespace {

template <typename Key>
Key* findSubkey(Key& key, std::string_view name) {
  for (auto& subkey : key.subkeys)
    if (sameName(subkey.name, name)) return &subkey;
  return nullptr;
}

} // namespace

RegistryKey* findKey(RegistryKey& root, const KeyPath& path) {
  RegistryKey* key = &root;
  for (const auto& part : path)
    if (!(key = findSubkey(*key, part))) return nullptr;
  return key;
}

const RegistryKey* findKey(const RegistryKey& root, const KeyPath& path) {
  const RegistryKey* key = &root;
  for (const auto& part : path)
    if (!(key = findSubkey(*key, part))) return nullptr;
  return key;
}

RegistryKey& createKey(RegistryKey& root, const KeyPath& path, bool* created) {
  RegistryKey* key = &root;
  bool made = false;
  for (const auto& part : path) {
    RegistryKey* next = findSubkey(*key, part);
    // Below a newly made key everything is new, so the value from the last part tells whether the
    // target itself was created. An empty path gives the root and false.
    made = !next;
    if (!next) next = &key->subkeys.emplace_back(RegistryKey{part, {}, {}});
    key = next;
  }
  if (created) *created = made;
  return *key;
}

bool removeKey(RegistryKey& root, const KeyPath& path) {
  // An empty path means the root itself, which has no parent to be erased from.
  if (path.empty()) return false;
  RegistryKey* parent = findKey(root, KeyPath(path.begin(), path.end() - 1));
  if (!parent) return false;
  const auto it = std::find_if(parent->subkeys.begin(), parent->subkeys.end(),
                               [&](const RegistryKey& k) { return sameName(k.name, path.back()); });
  if (it == parent->subkeys.end()) return false;
  parent->subkeys.erase(it);
  return true;
}

const RegistryValue* findValue(const RegistryKey& key, std::string_view name) {
  for (const auto& value : key.values)
    if (sameName(value.name, name)) return &value;
  return nullptr;
}

// An existing value is overwritten in place, keeping its position and spelling; a new one goes to
// the end.
void setValue(RegistryKey& key, std::string_view name, DWORD type, std::string data) {
  for (auto& value : key.values)
    if (sameName(value.name, name)) {
      value.type = type;
      value.data = std::move(data);
      return;
    }
  key.values.push_back({std::string(name), type, std::move(data)});
}

bool removeValue(RegistryKey& key, std::string_view name) {
  const auto it = std::find_if(key.values.begin(), key.values.end(),
                               [&](const RegistryValue& v) { return sameName(v.name, name); });
  if (it == key.values.end()) return false;
  key.values.erase(it);
  return true;
}

std::optional<std::string> valueText(const RegistryValue& value) {
  if (value.type != REG_SZ) return std::nullopt;
  // Text ends at the first zero; without one, find gives npos and all the data is taken.
  const std::size_t end = value.data.find('\0');
  return value.data.substr(0, end);
}

std::string textData(std::string_view text) {
  std::string data(text);
  // The zero belongs to the stored data of a text, and plainText requires it for the quoted form.
  data.push_back('\0');
  return data;
}

} // namespace cadhost::registry
