#include "cadhost/editor/input/object_selection.h"

#include <utility>
#include <vector>

#include "cadhost/io/console.h"
#include "cadhost/io/long_work.h"
#include "cadhost/session/session.h"
#include "cadhost/editor/input/input.h"
#include "cadhost/editor/geometry/picking.h"
#include "cadhost/editor/system_variables.h"
#include "host/arx.h"

namespace cadhost {
namespace {

constexpr const char* kSelectPrompt = "Select objects: ";
constexpr const char* kNothingFound = "Nothing found.\n";
constexpr const char* kNothingPicked = "Nothing picked.\n"; // Enter at a pick
constexpr const char* kSelectionHint =
    "*Invalid selection* Expects a point, #HANDLE, ALL, L, P, W p1 p2, C p1 p2, or Enter to end.\n";

std::vector<EntityName>& previous() {
  static std::vector<EntityName> objects;
  return objects;
}

std::optional<EntityName> entityByHandle(const std::string& handle) {
  Database& db = drawing();
  const auto entity = db.byHandle(handle);
  if (!entity || !db.isGraphical(*entity)) {
    print("No object with handle " + handle + ".\n");
    return std::nullopt;
  }
  return entity;
}

// Asks for a corner unless the line gave it.
bool askCorner(const char* prompt, Point3& corner) {
  for (;;) {
    const InputItem item = nextInput(prompt, Wanted::point);
    if (item.kind == InputItem::Kind::point) {
      corner = item.point;
      return true;
    }
    if (item.kind != InputItem::Kind::text) return false;
    if (const auto p = parsePoint(item.text)) {
      corner = *p;
      return true;
    }
    print("Point required (x,y).\n");
  }
}

class Chosen {
public:
  void add(const std::vector<EntityName>& objects) {
    list_.reserve(list_.size() + objects.size());
    std::size_t added = 0;
    LongWork work("Selecting", objects.size());
    for (std::size_t k = 0; k < objects.size(); ++k) {
      work.advance(k);
      if (keep(objects[k], objects.size())) ++added;
    }
    std::string message = std::to_string(objects.size()) + " found";
    if (added < objects.size()) message += " (" + std::to_string(objects.size() - added) + " duplicate)";
    message += ", " + std::to_string(list_.size()) + " total\n";
    commandEcho(message);
  }
  std::vector<EntityName> take() { return std::move(list_); }

private:
  // While the ids rise (as "ALL" and windows give them), one above every id so far is new and
  // needs no index; the first that does not rise indexes what was chosen before it.
  bool keep(const EntityName& e, std::size_t batch) {
    if (!indexed_) {
      if (list_.empty() || e[0] > list_.back()[0]) {
        list_.push_back(e);
        return true;
      }
      seen_.reserve(list_.size() + batch);
      for (const auto& before : list_) seen_.insert(before, 0);
      indexed_ = true;
    }
    if (!seen_.insert(e, 0)) return false;
    list_.push_back(e);
    return true;
  }

  std::vector<EntityName> list_;
  MemberIndex seen_; // flat: no allocation per object
  bool indexed_ = false;
};

} // namespace

SelectionSetTable& selectionSets() {
  static SelectionSetTable table;
  return table;
}

std::vector<EntityName> allEntities() { return drawing().entities(); }

std::optional<EntityName> lastEntityInCurrentSpace() {
  const Database& db = drawing();
  const auto entities = db.entities();
  for (auto it = entities.rbegin(); it != entities.rend(); ++it)
    if (inCurrentSpace(db, *it)) return *it;
  return std::nullopt;
}

std::vector<EntityName> previousSelection() {
  std::vector<EntityName> live;
  for (const auto& e : previous())
    if (drawing().isValid(e)) live.push_back(e);
  return live;
}

void rememberSelection(std::vector<EntityName> objects) { previous() = std::move(objects); }

EntityPick pickOneEntity(std::string_view prompt) {
  EntityPick pick;
  for (;;) {
    const InputItem item = nextInput(prompt, Wanted::object);
    if (item.kind == InputItem::Kind::cancelled) {
      printCancel();
      pick.status = RTCAN;
      return pick;
    }
    if (item.kind == InputItem::Kind::endOfInput) {
      pick.status = RTCAN;
      return pick;
    }
    std::optional<EntityName> hit;
    if (item.kind == InputItem::Kind::entity) {
      hit = item.name;
    } else if (item.kind == InputItem::Kind::point) {
      pick.point = item.point;
      hit = pickEntity(drawing(), item.point, pickTolerance(item.point));
    } else if (item.kind == InputItem::Kind::text) {
      const std::string_view text = trimBlanks(item.text);
      if (text.empty()) {
        print(kNothingPicked);
        pick.status = RTNONE;
        return pick;
      }
      if (const auto handle = parseHandleInput(text)) {
        hit = entityByHandle(*handle);
        if (!hit) {
          pick.status = RTERROR;
          return pick;
        }
      } else if (const auto point = parsePoint(text)) {
        pick.point = *point;
        hit = pickEntity(drawing(), *point, pickTolerance(*point));
      } else {
        print("Select an object by a point (x,y) or #HANDLE.\n");
        continue;
      }
    } else {
      print("Select an object by a point (x,y) or #HANDLE.\n");
      continue;
    }
    if (!hit || !drawing().isValid(*hit)) {
      print(kNothingFound);
      pick.status = RTERROR;
      return pick;
    }
    pick.status = RTNORM;
    pick.entity = *hit;
    return pick;
  }
}

ObjectSelection selectObjects() {
  ObjectSelection selection;
  Chosen chosen;
  Database& db = drawing();
  for (;;) {
    if (outputMidLine()) print("\n"); // a prompt of its own, not glued to the caller's text
    const InputItem item = nextInput(kSelectPrompt, Wanted::objects);
    switch (item.kind) {
    case InputItem::Kind::cancelled:
      printCancel();
      selection.status = RTCAN;
      return selection;
    case InputItem::Kind::endOfInput:
      selection.status = RTCAN;
      return selection;
    case InputItem::Kind::selectionSet: {
      const SelectionSet* set = selectionSets().find(item.name);
      if (!set) {
        print("*Invalid selection set*\n");
        continue;
      }
      std::vector<EntityName> members = set->members();
      std::erase_if(members, [&](const EntityName& e) { return !db.isValid(e); });
      chosen.add(members);
      continue;
    }
    case InputItem::Kind::entity:
      if (db.isValid(item.name)) chosen.add({item.name});
      else print(kNothingFound);
      continue;
    case InputItem::Kind::point: {
      const auto hit = pickEntity(db, item.point, pickTolerance(item.point));
      if (hit) chosen.add({*hit});
      else print(kNothingFound);
      continue;
    }
    case InputItem::Kind::text: break;
    }
    SelectionInput input = parseSelectionInput(item.text);
    switch (input.kind) {
    case SelectionInput::end:
      selection.objects = chosen.take();
      selection.status = selection.objects.empty() ? RTERROR : RTNORM;
      if (selection.status == RTNORM) rememberSelection(selection.objects);
      return selection;
    case SelectionInput::point: {
      const auto hit = pickEntity(db, input.p1, pickTolerance(input.p1));
      if (hit) chosen.add({*hit});
      else print(kNothingFound);
      break;
    }
    case SelectionInput::byHandle:
      if (const auto e = entityByHandle(input.handle)) chosen.add({*e});
      break;
    case SelectionInput::all: chosen.add(entitiesOnThawedLayers(db)); break;
    case SelectionInput::last:
      if (const auto e = lastEntityInCurrentSpace()) chosen.add({*e});
      else print(kNothingFound);
      break;
    case SelectionInput::previous: chosen.add(previousSelection()); break;
    case SelectionInput::window:
    case SelectionInput::crossing:
      if (!input.hasCorners &&
          !(askCorner("First corner: ", input.p1) && askCorner("Opposite corner: ", input.p2))) {
        printCancel();
        selection.status = RTCAN;
        return selection;
      }
      chosen.add(windowSelection(db, input.p1, input.p2, input.kind == SelectionInput::crossing));
      break;
    case SelectionInput::invalid: print(kSelectionHint); break;
    }
  }
}

} // namespace cadhost
