// The entity-data functions of the host interface over the current drawing. Every list handed
// out is the caller's until acutRelRb; every list received is borrowed and never freed here.
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cadhost/api/entity_lists.h"
#include "cadhost/api/node_pool.h"
#include "cadhost/io/console.h"
#include "cadhost/io/long_work.h"
#include "cadhost/db/current.h"
#include "cadhost/db/database.h"
#include "cadhost/db/field_alignment.h"
#include "cadhost/io/code_page.h"
#include "host/arx.h"

namespace cadhost {
namespace {

constexpr const char* kLockedNotChanged = "The object is on a locked layer and was not changed.\n";

EntityName nameFrom(const ads_name name) { return {name[0], name[1]}; }

void nameTo(const EntityName& name, ads_name result) {
  result[0] = name[0];
  result[1] = name[1];
}

// Frees a chain on every path.
struct ListOwner {
  EntityList* head = nullptr;
  ~ListOwner() { acutRelRb(head); }
};

// A chain built node by node; null if any node could not be allocated.
class ChainBuilder {
public:
  bool add(EntityList* node) {
    if (!node) {
      failed_ = true;
      return false;
    }
    if (tail_)
      tail_->rbnext = node;
    else
      owner_.head = node;
    tail_ = node;
    return true;
  }
  EntityList* release() {
    if (failed_) return nullptr;
    EntityList* head = owner_.head;
    owner_.head = nullptr;
    return head;
  }

private:
  ListOwner owner_;
  EntityList* tail_ = nullptr;
  bool failed_ = false;
};

EntityList* newNode(short restype) {
  EntityList* node = takeNode();
  if (node) node->restype = restype;
  return node;
}

// The entity name of a list (its -1 node).
const EntityList* findCode(const EntityList* list, int code) {
  for (; list; list = list->rbnext)
    if (list->restype == code) return list;
  return nullptr;
}

// Fields of a module list after its -1 and 0 nodes. Values the module left as it got them take
// the database's own value, so that their text in the file stays as it is.
bool fieldsFromList(const EntityList* list, const std::vector<Field>& old, std::vector<Field>& out) {
  std::vector<const EntityList*> nodes;
  for (const EntityList* n = list; n; n = n->rbnext) {
    if (n->restype == -1 || n->restype == 0 || n->restype == RTDXF0) continue;
    nodes.push_back(n);
  }
  std::vector<int> oldCodes, newCodes;
  for (const Field& f : old) oldCodes.push_back(f.code);
  for (const EntityList* n : nodes) newCodes.push_back(n->restype);
  const std::vector<int> match = alignFields(oldCodes, newCodes);
  out.clear();
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (match[i] >= 0) {
      const Field& before = old[static_cast<std::size_t>(match[i])];
      EntityList* seen = nodeFromField(before);
      const bool unchanged = seen && sameNode(*seen, *nodes[i]);
      if (seen) freeNode(seen);
      if (unchanged) {
        out.push_back(before);
        continue;
      }
    }
    Field field;
    if (!fieldFromNode(*nodes[i], field, nullptr)) return false;
    out.push_back(std::move(field));
  }
  return true;
}

} // namespace
} // namespace cadhost

using namespace cadhost;

extern "C" {

EntityList* acdbEntGet(const ads_name entity) {
  Database* db = currentDatabase();
  if (!db || !entity || !moduleCallGoesOn(ModuleCall::read)) return nullptr;
  const EntityName name = nameFrom(entity);
  // A live record has a type: the name is looked up once more only where it has none.
  const std::string_view type = db->type(name);
  if (type.empty() && !db->isValid(name)) return nullptr;
  ChainBuilder chain;
  if (EntityList* head = newNode(-1)) {
    head->resval.rlname[0] = name[0];
    head->resval.rlname[1] = name[1];
    chain.add(head);
  } else {
    return nullptr;
  }
  chain.add(nodeFromField(FieldView{0, type}));
  db->visitFields(name, [&](const FieldView& field) { chain.add(nodeFromField(field)); });
  return chain.release();
}

int acdbEntMod(const EntityList* list) {
  Database* db = currentDatabase();
  const EntityList* head = findCode(list, -1);
  if (!db || !head) return RTERROR;
  if (!moduleCallGoesOn(ModuleCall::changed)) return RTCAN;
  const EntityName name{head->resval.rlname[0], head->resval.rlname[1]};
  if (!db->isValid(name)) return RTERROR;
  // As COPY and ERASE, a change leaves objects on locked layers alone.
  if (const auto layer = db->layer(db->layerOf(name)); layer && layer->locked()) {
    print(kLockedNotChanged);
    return RTREJ;
  }
  std::vector<Field> fields;
  if (!fieldsFromList(list, db->fields(name), fields)) return RTREJ;
  return db->modify(name, fields) ? RTNORM : RTREJ;
}

int acdbEntMake(const EntityList* list) {
  Database* db = currentDatabase();
  if (!db || !list) return RTERROR;
  if (!moduleCallGoesOn(ModuleCall::made)) return RTCAN;
  // The type heads the list; a list from acdbEntGet has its entity name in front of it.
  const EntityList* typeNode = list;
  while (typeNode && typeNode->restype == -1) typeNode = typeNode->rbnext;
  if (!typeNode || (typeNode->restype != RTDXF0 && typeNode->restype != 0) || !typeNode->resval.rstring)
    return RTREJ;
  std::vector<Field> fields{Field{0, latin1ToUtf8(typeNode->resval.rstring)}};
  std::vector<Field> rest;
  if (!fieldsFromList(typeNode->rbnext, {}, rest)) return RTREJ;
  fields.insert(fields.end(), rest.begin(), rest.end());
  const auto made = db->makeEntity(fields);
  if (!made) return RTREJ;
  if (db->type(*made) == "IMAGE") db->addImageReactor(*made);
  return RTNORM;
}

int acdbEntDel(const ads_name entity) {
  Database* db = currentDatabase();
  if (!db || !entity) return RTERROR;
  if (!moduleCallGoesOn(ModuleCall::erased)) return RTCAN;
  return db->erase(nameFrom(entity)) ? RTNORM : RTERROR;
}

int acdbEntLast(ads_name result) {
  Database* db = currentDatabase();
  if (!db || !result) return RTERROR;
  const auto last = db->lastEntity();
  if (!last) return RTERROR;
  nameTo(*last, result);
  return RTNORM;
}

int acdbEntNext(const ads_name entity, ads_name result) {
  Database* db = currentDatabase();
  if (!db || !result) return RTERROR;
  // A walk over the drawing reads each entity it passes.
  if (!moduleCallGoesOn(ModuleCall::read)) return RTCAN;
  const auto next = entity ? db->nextEntity(nameFrom(entity)) : db->firstEntity();
  if (!next) return RTERROR;
  nameTo(*next, result);
  return RTNORM;
}

int acdbHandEnt(const char* handle, ads_name result) {
  Database* db = currentDatabase();
  if (!db || !handle || !result) return RTERROR;
  const auto found = db->byHandle(std::string_view(handle));
  if (!found) return RTERROR;
  nameTo(*found, result);
  return RTNORM;
}

EntityList* acutNewRb(int type) { return newNode(static_cast<short>(type)); }

int acutRelRb(EntityList* list) {
  while (list) {
    EntityList* next = list->rbnext;
    freeNode(list);
    list = next;
  }
  return RTNORM;
}

EntityList* acutBuildList(int type, ...) {
  va_list args;
  va_start(args, type);
  ChainBuilder chain;
  bool ok = true;
  while (type != 0) {
    EntityList* node = newNode(static_cast<short>(type));
    if (!chain.add(node)) {
      ok = false;
      break;
    }
    switch (nodeKind(type)) {
    case NodeKind::text: {
      const char* text = va_arg(args, const char*);
      const std::string copy = text ? text : "";
      node->resval.rstring = static_cast<char*>(std::malloc(copy.size() + 1));
      if (!node->resval.rstring) ok = false;
      else std::memcpy(node->resval.rstring, copy.c_str(), copy.size() + 1);
      break;
    }
    case NodeKind::point: {
      const double* p = va_arg(args, const double*);
      if (!p) {
        ok = false;
        break;
      }
      node->resval.rpoint[0] = p[0];
      node->resval.rpoint[1] = p[1];
      node->resval.rpoint[2] = p[2];
      break;
    }
    case NodeKind::real: node->resval.rreal = va_arg(args, double); break;
    case NodeKind::int16: node->resval.rint = static_cast<short>(va_arg(args, int)); break;
    case NodeKind::int32: node->resval.rlong = static_cast<std::int32_t>(va_arg(args, int)); break;
    case NodeKind::int64: node->resval.rlname[0] = va_arg(args, long long); break;
    case NodeKind::name: {
      const std::int64_t* name = va_arg(args, const std::int64_t*);
      if (!name) {
        ok = false;
        break;
      }
      node->resval.rlname[0] = name[0];
      node->resval.rlname[1] = name[1];
      break;
    }
    case NodeKind::none:
      // List brackets, nil, T and void carry no value; anything else is no type at all.
      if (type != RTLB && type != RTLE && type != RTNIL && type != RTT && type != RTVOID && type != RTNONE &&
          type != -3)
        ok = false;
      break;
    }
    if (!ok) break; // the rest of the arguments cannot be told apart any more
    type = va_arg(args, int);
  }
  va_end(args);
  return ok ? chain.release() : nullptr;
}

} // extern "C"
