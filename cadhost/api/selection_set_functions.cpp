// The host interface's selection-set functions. A set name that is not a live set (freed,
// forged, or never made) is refused with RTERROR and never followed.
#include <algorithm>
#include <string>
#include <utility>

#include "cadhost/io/console.h"
#include "cadhost/io/long_work.h"
#include "cadhost/session/session.h"
#include "cadhost/db/database.h"
#include "cadhost/editor/geometry/picking.h"
#include "cadhost/editor/input/object_selection.h"
#include "cadhost/editor/system_variables.h"
#include "host/arx.h"

namespace {

using namespace cadhost;

NameWords words(const ads_name name) { return {name[0], name[1]}; }

// Upper case of a Latin-1 text, for comparing types and layers.
std::string upperLatin1(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) c = static_cast<char>(u - 0x20);
  }
  return out;
}

// "LINE,TEXT" matches either; letter case ignored.
bool matchesList(std::string_view patterns, std::string_view value) {
  const std::string upperValue = upperLatin1(value);
  const std::string upperPatterns = upperLatin1(patterns);
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = upperPatterns.find(',', start);
    if (upperPatterns.substr(start, comma == std::string::npos ? comma : comma - start) == upperValue) return true;
    if (comma == std::string::npos) return false;
    start = comma + 1;
  }
}

// Filters on the entity type (0) and the layer (8). Another code cannot be honoured: refused.
bool applyFilter(const EntityList* filter, std::vector<EntityName>& objects) {
  const Database& db = drawing();
  for (const EntityList* node = filter; node; node = node->rbnext) {
    if ((node->restype != 0 && node->restype != 8) || !node->resval.rstring) return false;
    const std::string pattern = node->resval.rstring;
    const bool byType = node->restype == 0;
    std::erase_if(objects, [&](const EntityName& e) {
      const std::string value = byType ? std::string(db.type(e)) : utf8ToLatin1(db.layerOf(e));
      return !matchesList(pattern, value);
    });
  }
  return true;
}

Point3 pointOf(const void* p) {
  const auto* d = static_cast<const ads_real*>(p);
  return {d[0], d[1], d[2]};
}

} // namespace

extern "C" {

int acedSSGet(const char* mode, const void* point1, const void* point2, const EntityList* filter, ads_name set) {
  if (!set) return RTERROR;
  if (commandCancelled()) return RTCAN;
  std::vector<EntityName> objects;
  const std::string m = mode ? upperAscii(mode) : std::string();
  const Database& db = drawing();
  if (!mode) {
    if (point1) {
      if (const auto hit = pickEntity(db, pointOf(point1), pickTolerance(pointOf(point1)))) objects.push_back(*hit);
    } else {
      // A cancel of the command's work must not run into the module's frames: it fails the
      // call, and the command is given up when it ends.
      ObjectSelection selection;
      try {
        selection = selectObjects();
      } catch (const WorkCancelled&) {
        return RTCAN;
      }
      if (selection.status == RTCAN) return RTCAN;
      objects = std::move(selection.objects);
    }
  } else if (m == "_X" || m == "X") {
    objects = allEntities();
  } else if ((m == "_W" || m == "W" || m == "_C" || m == "C") && point1 && point2) {
    objects = windowSelection(db, pointOf(point1), pointOf(point2), m.back() == 'C');
  } else if (m == "_L" || m == "L") {
    if (const auto last = lastEntityInCurrentSpace()) objects.push_back(*last);
  } else if (m == "_P" || m == "P") {
    objects = previousSelection();
  } else {
    return RTERROR;
  }
  if (filter && !applyFilter(filter, objects)) return RTERROR;
  if (objects.empty()) return RTERROR;
  const NameWords name = selectionSets().create();
  SelectionSet* created = selectionSets().find(name);
  created->reserve(objects.size());
  for (const auto& e : objects) created->add(e);
  if (mode) rememberSelection(std::move(objects));
  set[0] = name[0];
  set[1] = name[1];
  return RTNORM;
}

int acedSSLength(const ads_name set, std::int32_t* length) {
  if (!set || !length) return RTERROR;
  const SelectionSet* s = selectionSets().find(words(set));
  if (!s) return RTERROR;
  *length = static_cast<std::int32_t>(s->size());
  return RTNORM;
}

int acedSSName(const ads_name set, std::int32_t index, ads_name entity) {
  if (!set || !entity || index < 0) return RTERROR;
  const SelectionSet* s = selectionSets().find(words(set));
  if (!s) return RTERROR;
  const auto member = s->at(static_cast<std::size_t>(index));
  if (!member) return RTERROR;
  entity[0] = (*member)[0];
  entity[1] = (*member)[1];
  return RTNORM;
}

int acedSSDel(const ads_name entity, const ads_name set) {
  if (!set || !entity) return RTERROR;
  SelectionSet* s = selectionSets().find(words(set));
  if (!s) return RTERROR;
  return s->remove(words(entity)) ? RTNORM : RTERROR;
}

int acedSSAdd(const ads_name entity, const ads_name set, ads_name result) {
  if (!result) return RTERROR;
  if (entity && !drawing().isValid(words(entity))) return RTERROR;
  NameWords target{};
  if (set) {
    if (!selectionSets().find(words(set))) return RTERROR;
    target = words(set);
  } else {
    target = selectionSets().create();
  }
  if (entity) selectionSets().find(target)->add(words(entity));
  result[0] = target[0];
  result[1] = target[1];
  return RTNORM;
}

int acedSSFree(const ads_name set) {
  if (!set) return RTERROR;
  return selectionSets().release(words(set)) ? RTNORM : RTERROR;
}

} // extern "C"
