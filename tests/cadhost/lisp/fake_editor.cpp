/*
 * Answers the host's selection set and entity calls from memory, for three fixed entities.
 * acedSSGet files a member list under a fresh number and writes a tag and that number into the
 * caller's name; the calls that take a set check both. acdbHandEnt turns a handle into an entity
 * name, acdbEntGet builds a heap list for it, and acutRelRb frees that list. A set counts as alive
 * until acedSSFree or reset removes it.
 */
#include "tests/cadhost/lisp/fake_editor.h"

#include "host/arx.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

std::map<std::int64_t, std::vector<std::int64_t>>& sets() {
  static std::map<std::int64_t, std::vector<std::int64_t>> all;
  return all;
}
// Not set back by reset, so a name kept from before a reset cannot match a newer set.
std::int64_t nextSet = 100;

constexpr std::int64_t kSetTag = 0x55;

// tail points at the link to fill next, first the caller's head and then the new node's rbnext, so
// nodes are appended in order with no special case for the first.
EntityList* node(short type, EntityList*** tail) {
  auto* n = new EntityList{};
  n->restype = type;
  **tail = n;
  *tail = &n->rbnext;
  return n;
}

} // namespace

namespace fakeeditor {
int liveSets() { return static_cast<int>(sets().size()); }
void reset() { sets().clear(); }
} // namespace fakeeditor

extern "C" {

int acedSSGet(const char* mode, const void*, const void*, const EntityList*, ads_name set) {
  std::vector<std::int64_t> members;
  if (mode == nullptr) members = {1, 2};
  else if (std::strcmp(mode, "_X") == 0) members = {1, 2, 3};
  else return RTERROR;
  set[0] = kSetTag;
  set[1] = nextSet++;
  sets()[set[1]] = members;
  return RTNORM;
}

int acedSSLength(const ads_name set, std::int32_t* length) {
  const auto it = sets().find(set[1]);
  if (set[0] != kSetTag || it == sets().end()) return RTERROR;
  *length = static_cast<std::int32_t>(it->second.size());
  return RTNORM;
}

int acedSSName(const ads_name set, std::int32_t index, ads_name entity) {
  const auto it = sets().find(set[1]);
  if (set[0] != kSetTag || it == sets().end() || index < 0 || static_cast<std::size_t>(index) >= it->second.size())
    return RTERROR;
  entity[0] = it->second[static_cast<std::size_t>(index)];
  entity[1] = 0;
  return RTNORM;
}

int acedSSFree(const ads_name set) {
  if (set[0] != kSetTag || sets().erase(set[1]) == 0) return RTERROR;
  return RTNORM;
}

int acdbHandEnt(const char* handle, ads_name result) {
  char* end = nullptr;
  const long n = std::strtol(handle, &end, 16);
  // The whole text has to be a hexadecimal number from 1 to 3: "3" passes, while "ZZ" stops at its
  // first letter and fails.
  if (*handle == '\0' || *end != '\0' || n < 1 || n > 3) return RTERROR;
  result[0] = n;
  result[1] = 0;
  return RTNORM;
}

EntityList* acdbEntGet(const ads_name entity) {
  if (entity[0] < 1 || entity[0] > 3) return nullptr;
  EntityList* head = nullptr;
  EntityList** tail = &head;
  EntityList* n = node(-1, &tail);
  n->resval.rlname[0] = entity[0];
  n->resval.rlname[1] = entity[1];
  n = node(0, &tail);
  n->resval.rstring = new char[5];
  std::memcpy(n->resval.rstring, "LINE", 5);
  n = node(10, &tail);
  n->resval.rpoint[0] = static_cast<double>(entity[0]);
  n->resval.rpoint[1] = 2.0 * static_cast<double>(entity[0]);
  n->resval.rpoint[2] = 0;
  n = node(62, &tail);
  n->resval.rint = 1;
  node(1071, &tail)->resval.rlong = 70000;
  return head;
}

int acutRelRb(EntityList* list) {
  while (list != nullptr) {
    EntityList* next = list->rbnext;
    // In the lists acdbEntGet builds, only the restype 0 node owns a string, allocated with new[].
    if (list->restype == 0) delete[] list->resval.rstring;
    delete list;
    list = next;
  }
  return RTNORM;
}

} // extern "C"
