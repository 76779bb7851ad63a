// Host data lists to and from AutoLISP values.
#include "cadhost/lisp/runtime.h"

#include <cstring>
#include <limits>

namespace cadhost::lisp {
namespace {

enum class GroupType { text, point, real, int16, int32, name, unknown };

// Tells which member of resval holds the value of a group code. The ranges do not overlap, so the
// order of the tests does not matter. A code outside all of them is unknown, and fromEntityList
// drops it.
GroupType groupType(int code) {
  auto in = [code](int low, int high) { return code >= low && code <= high; };
  if (code == -1 || code == -2 || in(330, 369)) return GroupType::name;
  if (in(10, 19) || in(110, 112) || code == 210 || in(1010, 1013)) return GroupType::point;
  if (in(38, 59) || in(140, 149) || in(460, 469) || in(1040, 1042)) return GroupType::real;
  if (in(60, 79) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) || in(1060, 1070))
    return GroupType::int16;
  if (in(90, 99) || in(420, 429) || in(440, 459) || code == 1071) return GroupType::int32;
  if (in(0, 9) || in(100, 109) || in(300, 329) || in(390, 399) || in(410, 419) || in(430, 439) ||
      in(470, 479) || code == 999 || in(1000, 1009))
    return GroupType::text;
  return GroupType::unknown;
}

// Builds (code . value) as a list of one item with the value as its tail. Copies of the pair share
// that tail, which is const for this reason.
Value dottedPair(int code, Value value) {
  Value pair = Value::makeList({Value::makeInteger(code)});
  pair.dotted = std::make_shared<const Value>(std::move(value));
  return pair;
}

// The braces zero the node, so rbnext is null and the chain ends here until append links another
// node.
EntityList* newNode(short type) {
  auto* node = new EntityList{};
  node->restype = type;
  return node;
}

char* copyText(const std::string& text) {
  // One byte more than size() takes the terminating zero along; releaseArgumentList frees the copy
  // with delete[].
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// (1 2) and (1 2 3) are points and go out as a single node; (1 2 3 4), (1 "a") and a list with a
// dotted tail are not.
bool isPoint(const Value& v) {
  if (v.kind != Kind::list || v.dotted || (v.items.size() != 2 && v.items.size() != 3)) return false;
  for (const Value& item : v.items)
    if (!item.isNumber()) return false;
  return true;
}

// tail is the address of the pointer to fill next: at first the caller's head, later the rbnext of
// the last node. The first node therefore needs no case of its own.
void append(EntityList**& tail, EntityList* node) {
  *tail = node;
  tail = &node->rbnext;
}

void appendValue(EntityList**& tail, const Value& v) {
  switch (v.kind) {
  case Kind::nil: append(tail, newNode(RTNIL)); break;
  case Kind::none: append(tail, newNode(RTNIL)); break;
  case Kind::t: append(tail, newNode(RTT)); break;
  case Kind::integer:
    // The node type tells the receiver which member to read, so both must change together: 32767
    // goes out as RTSHORT in rint, 32768 as RTLONG in rlong.
    if (v.integer >= std::numeric_limits<short>::min() && v.integer <= std::numeric_limits<short>::max()) {
      EntityList* node = newNode(RTSHORT);
      node->resval.rint = static_cast<short>(v.integer);
      append(tail, node);
    } else {
      EntityList* node = newNode(RTLONG);
      node->resval.rlong = v.integer;
      append(tail, node);
    }
    break;
  case Kind::real: {
    EntityList* node = newNode(RTREAL);
    node->resval.rreal = v.real;
    append(tail, node);
    break;
  }
  case Kind::string:
  case Kind::symbol: {
    // A symbol goes out as its name, so the receiver cannot tell it from a string.
    EntityList* node = newNode(RTSTR);
    node->resval.rstring = copyText(v.text);
    append(tail, node);
    break;
  }
  case Kind::selectionSet:
  case Kind::entityName: {
    EntityList* node = newNode(v.kind == Kind::selectionSet ? RTPICKS : RTENAME);
    // A set's name is kept in its shared handle, and the node gets just the two numbers. The Value
    // has to live as long as the list is in use, or the set is freed under it.
    const Name& name = v.kind == Kind::selectionSet ? v.set->name : v.name;
    node->resval.rlname[0] = name[0];
    node->resval.rlname[1] = name[1];
    append(tail, node);
    break;
  }
  case Kind::list:
    if (isPoint(v)) {
      EntityList* node = newNode(v.items.size() == 2 ? RTPOINT : RT3DPOINT);
      for (std::size_t i = 0; i < v.items.size(); ++i) node->resval.rpoint[i] = v.items[i].number();
      append(tail, node);
      break;
    }
    // A nested list is written flat between two marks: ((1 2) "a") gives RTLB, RTPOINT, RTSTR,
    // RTLE.
    append(tail, newNode(RTLB));
    for (const Value& item : v.items) appendValue(tail, item);
    if (v.dotted) appendValue(tail, *v.dotted);
    append(tail, newNode(RTLE));
    break;
  }
}

} // namespace

// Returns null for no arguments. The caller owns the chain and gives it back to
// releaseArgumentList.
EntityList* toArgumentList(const std::vector<Value>& arguments) {
  EntityList* head = nullptr;
  EntityList** tail = &head;
  for (const Value& v : arguments) appendValue(tail, v);
  return head;
}

void releaseArgumentList(EntityList* list) {
  while (list != nullptr) {
    // Read before the delete, since the node is gone afterwards.
    EntityList* next = list->rbnext;
    if (list->restype == RTSTR) delete[] list->resval.rstring;
    delete list;
    list = next;
  }
}

// Makes the association list that entget returns: a text group 8 becomes (8 . "0"), a point group
// 10 becomes (10 1.0 2.0 0.0), a plain list without a dot. The chain is only read and remains the
// caller's to free.
Value fromEntityList(const EntityList* list) {
  std::vector<Value> pairs;
  for (const EntityList* node = list; node != nullptr; node = node->rbnext) {
    const int code = node->restype;
    switch (groupType(code)) {
    case GroupType::text:
      // A null string pointer is read as an empty string.
      pairs.push_back(dottedPair(code, Value::makeString(node->resval.rstring != nullptr ? node->resval.rstring : "")));
      break;
    case GroupType::point:
      pairs.push_back(Value::makeList({Value::makeInteger(code), Value::makeReal(node->resval.rpoint[0]),
                                       Value::makeReal(node->resval.rpoint[1]), Value::makeReal(node->resval.rpoint[2])}));
      break;
    case GroupType::real: pairs.push_back(dottedPair(code, Value::makeReal(node->resval.rreal))); break;
    case GroupType::int16: pairs.push_back(dottedPair(code, Value::makeInteger(node->resval.rint))); break;
    case GroupType::int32: pairs.push_back(dottedPair(code, Value::makeInteger(node->resval.rlong))); break;
    case GroupType::name:
      pairs.push_back(dottedPair(code, Value::makeEntity({node->resval.rlname[0], node->resval.rlname[1]})));
      break;
    case GroupType::unknown: break; // a group AutoLISP has no value form for here
    }
  }
  return Value::makeList(std::move(pairs));
}

} // namespace cadhost::lisp
