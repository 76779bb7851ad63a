/*
 * A linear walk returns the first match; the const overload reuses it, as it writes to no node.
 */
#include "host/entity_list.h"

EntityList* findGroup(int code, EntityList* list) {
  for (EntityList* node = list; node != nullptr; node = node->rbnext)
    if (node->restype == code) return node;
  return nullptr;
}

const EntityList* findGroup(int code, const EntityList* list) {
  return findGroup(code, const_cast<EntityList*>(list));
}
