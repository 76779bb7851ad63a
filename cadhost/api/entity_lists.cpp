/*
 * Converts the database's fields to the list nodes that modules work with, and back. Everything
 * turns on nodeKind, which tells from a node's type which member of resval is in use:
 * nodeFromField fills that member, fieldFromNode reads it, sameNode compares it, and freeNode
 * learns from it whether there is a text to free. A change to a code's kind therefore reaches all
 * four at once. A node owns its text, a malloc'd copy in escaped Latin-1, while fields hold UTF-8;
 * binary values pass unconverted.
 */
#include "cadhost/api/entity_lists.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "cadhost/api/node_pool.h"
#include "cadhost/io/code_page.h"
#include "cadhost/dxf/group_codes.h"

namespace cadhost {

namespace {

// fieldFromNode has the same limit written out as a number; the two have to change together.
constexpr int kLastGroupCode = 1071;

// A code that valueTypeOf does not know counts as text. Code 19 is a point here, though
// fieldFromNode accepts no field with it.
NodeKind groupCodeKind(int code) {
  if (isPointCode(code) || code == 19) return NodeKind::point;
  switch (valueTypeOf(code).value_or(ValueType::text)) {
  case ValueType::text:
  case ValueType::binary: return NodeKind::text;
  case ValueType::real: return NodeKind::real;
  case ValueType::int16:
  case ValueType::boolean: return NodeKind::int16;
  case ValueType::int32: return NodeKind::int32;
  case ValueType::int64: return NodeKind::int64;
  case ValueType::handleRef: return NodeKind::name;
  }
  return NodeKind::none;
}

// Every group code's kind, looked up for each node made and freed.
struct GroupCodeKinds {
  std::array<NodeKind, kLastGroupCode + 1> kinds{};
  GroupCodeKinds() {
    for (int code = 0; code <= kLastGroupCode; ++code) kinds[static_cast<std::size_t>(code)] = groupCodeKind(code);
  }
};

// Filled during static initialization, whose order across source files is not fixed: nodeKind must
// not be called from another file's static initializers.
const GroupCodeKinds kGroupCodeKinds;

} // namespace

// Codes 0 to 1071 are answered by the table, so the RT types below are reached only with values
// outside that range. A type found nowhere is none.
NodeKind nodeKind(int restype) {
  if (restype >= 0 && restype <= kLastGroupCode) return kGroupCodeKinds.kinds[static_cast<std::size_t>(restype)];
  switch (restype) {
  case RTSTR:
  case RTDXF0: return NodeKind::text;
  case RTREAL:
  case RTANG:
  case RTORINT: return NodeKind::real;
  case RTPOINT:
  case RT3DPOINT: return NodeKind::point;
  case RTSHORT: return NodeKind::int16;
  case RTLONG: return NodeKind::int32;
  case RTENAME:
  case RTPICKS: return NodeKind::name;
  default: break;
  }
  // Of the negative codes, -1, -2, -4 and -5 carry an entity name; -3 carries no value.
  if (restype >= -5 && restype <= -1) return restype == -3 ? NodeKind::none : NodeKind::name;
  return NodeKind::none;
}

namespace {

// A view need not end in a terminator, so the bytes are copied by length and the terminator is
// added. Null if malloc fails.
char* copyText(std::string_view text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) {
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
  }
  return copy;
}

bool isAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The result is false in every case, so that a caller can report and return in one statement. With
// a null error, as fieldsFromList passes, the message is dropped.
bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

} // namespace

// The field's code, not the type of its value, picks the member. If the two do not match, a text
// becomes empty and any other member stays as takeNode gave it.
EntityList* nodeFromField(const FieldView& field) {
  EntityList* node = takeNode();
  if (!node) return nullptr;
  node->restype = static_cast<short>(field.code);
  switch (nodeKind(field.code)) {
  case NodeKind::text:
    if (const auto* text = std::get_if<std::string_view>(&field.value))
      // ASCII is the same in Latin-1: no conversion for most texts.
      node->resval.rstring = isAscii(*text) || valueTypeOf(field.code) == ValueType::binary
                                 ? copyText(*text)
                                 : copyText(utf8ToEscapedLatin1(*text));
    else
      node->resval.rstring = copyText("");
    break;
  case NodeKind::point:
    if (const auto* p = std::get_if<Vector3>(&field.value)) {
      node->resval.rpoint[0] = p->x;
      node->resval.rpoint[1] = p->y;
      node->resval.rpoint[2] = p->z;
    } else if (const auto* x = std::get_if<double>(&field.value)) {
      node->resval.rpoint[0] = *x; // an x without its y
    }
    break;
  case NodeKind::real:
    if (const auto* v = std::get_if<double>(&field.value)) node->resval.rreal = *v;
    break;
  case NodeKind::int16:
    if (const auto* v = std::get_if<std::int64_t>(&field.value)) node->resval.rint = static_cast<short>(*v);
    break;
  case NodeKind::int32:
    if (const auto* v = std::get_if<std::int64_t>(&field.value)) node->resval.rlong = static_cast<std::int32_t>(*v);
    break;
  case NodeKind::int64:
    // A 64-bit integer travels in the first word of rlname; fieldFromNode and sameNode look for it
    // there too.
    if (const auto* v = std::get_if<std::int64_t>(&field.value)) node->resval.rlname[0] = *v;
    break;
  case NodeKind::name:
    if (const auto* name = std::get_if<EntityName>(&field.value)) {
      node->resval.rlname[0] = (*name)[0];
      node->resval.rlname[1] = (*name)[1];
    } else if (const auto* unresolved = std::get_if<UnresolvedHandle>(&field.value)) {
      // A handle that names no object: word 0 is never 0 for a real name.
      node->resval.rlname[0] = 0;
      node->resval.rlname[1] = static_cast<std::int64_t>(unresolved->handle);
    }
    break;
  case NodeKind::none: break;
  }
  return node;
}

EntityList* nodeFromField(const Field& field) { return nodeFromField(viewOf(field)); }

// Only group codes become fields: -1 or a code above 1071 is refused. On false the field may
// already have its new code, so the caller must not use it.
bool fieldFromNode(const EntityList& node, Field& field, std::string* error) {
  const int code = node.restype;
  if (code < 0 || code > 1071) return fail(error, "type " + std::to_string(code) + " is no group code");
  field.code = code;
  // A node cannot say that its z was missing, so each field built here has one. fieldsFromList
  // avoids this for unchanged nodes by keeping the database's own field.
  field.hasZ = true;
  switch (nodeKind(code)) {
  case NodeKind::text: {
    const std::string text = node.resval.rstring ? node.resval.rstring : "";
    field.value = valueTypeOf(code) == ValueType::binary ? text : escapedLatin1ToUtf8(text);
    return true;
  }
  case NodeKind::point:
    if (code == 19) return fail(error, "no such group code: 19");
    field.value = Vector3{node.resval.rpoint[0], node.resval.rpoint[1], node.resval.rpoint[2]};
    return true;
  case NodeKind::real: field.value = node.resval.rreal; return true;
  case NodeKind::int16: field.value = std::int64_t{node.resval.rint}; return true;
  case NodeKind::int32: field.value = std::int64_t{node.resval.rlong}; return true;
  case NodeKind::int64: field.value = std::int64_t{node.resval.rlname[0]}; return true;
  case NodeKind::name:
    // The reverse of nodeFromField: an unresolved handle 47 went out as (0, 47) and comes back as
    // UnresolvedHandle 47, not as an entity name.
    if (node.resval.rlname[0] == 0)
      field.value = UnresolvedHandle{static_cast<std::uint64_t>(node.resval.rlname[1])};
    else
      field.value = EntityName{node.resval.rlname[0], node.resval.rlname[1]};
    return true;
  case NodeKind::none: break;
  }
  return fail(error, "group code " + std::to_string(code) + " has no value");
}

// Compares type and value, not rbnext. Reals are compared exactly: fieldsFromList sets a node
// freshly made from the old field beside the module's, so an untouched value is equal to the last
// bit and any edit, however small, counts. A null text equals an empty one.
bool sameNode(const EntityList& a, const EntityList& b) {
  if (a.restype != b.restype) return false;
  switch (nodeKind(a.restype)) {
  case NodeKind::text: {
    const char* x = a.resval.rstring ? a.resval.rstring : "";
    const char* y = b.resval.rstring ? b.resval.rstring : "";
    return std::strcmp(x, y) == 0;
  }
  case NodeKind::point:
    return a.resval.rpoint[0] == b.resval.rpoint[0] && a.resval.rpoint[1] == b.resval.rpoint[1] &&
           a.resval.rpoint[2] == b.resval.rpoint[2];
  case NodeKind::real: return a.resval.rreal == b.resval.rreal;
  case NodeKind::int16: return a.resval.rint == b.resval.rint;
  case NodeKind::int32: return a.resval.rlong == b.resval.rlong;
  case NodeKind::int64: return a.resval.rlname[0] == b.resval.rlname[0];
  case NodeKind::name: return a.resval.rlname[0] == b.resval.rlname[0] && a.resval.rlname[1] == b.resval.rlname[1];
  case NodeKind::none: return true;
  }
  return false;
}

// restype decides here whether rstring is freed, so a node must not change between text and
// another kind while it holds a value. The text has to come from malloc or be null. Only this node
// goes: acutRelRb reads rbnext before it calls this.
void freeNode(EntityList* node) {
  if (nodeKind(node->restype) == NodeKind::text) std::free(node->resval.rstring);
  giveBackNode(node);
}

} // namespace cadhost
