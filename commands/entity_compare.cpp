#include "commands/entity_compare.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace {

enum class ValueKind { skipped, marker, text, point, real, shortInt, longInt, wideInt, name, other };

constexpr bool within(short code, short first, short last) { return code >= first && code <= last; }

constexpr ValueKind kindOfCode(short code) {
  // Soft pointers (330-339) name owners and boundaries, which a copy made with the objects it
  // names refers to the copies of; 1005 handles likewise.
  if (code == -1 || code == 5 || within(code, 330, 339) || within(code, 360, 369) || code == 1005)
    return ValueKind::skipped;
  if (code == -3) return ValueKind::marker; // extended data follows: the node has no value
  if (code == -2 || within(code, 320, 359) || within(code, 390, 399) || within(code, 480, 481))
    return ValueKind::name;
  if (within(code, 10, 18) || within(code, 110, 112) || code == 210 || within(code, 1010, 1013))
    return ValueKind::point;
  if (within(code, 0, 9) || within(code, 100, 102) || code == 105 || within(code, 300, 319) ||
      within(code, 410, 419) || within(code, 430, 439) || within(code, 470, 479) || code == 999 ||
      within(code, 1000, 1009))
    return ValueKind::text; // binary data (310-319, 1004) comes as hex text
  // After the points: the y and z codes of a point never come alone.
  if (within(code, 10, 59) || within(code, 110, 149) || within(code, 210, 239) ||
      within(code, 460, 469) || within(code, 1010, 1059))
    return ValueKind::real;
  if (within(code, 60, 79) || within(code, 170, 179) || within(code, 270, 299) ||
      within(code, 370, 389) || within(code, 400, 409) || within(code, 1060, 1070))
    return ValueKind::shortInt;
  if (within(code, 90, 99) || within(code, 420, 429) || within(code, 440, 459) || code == 1071)
    return ValueKind::longInt;
  if (within(code, 160, 169)) return ValueKind::wideInt;
  return ValueKind::other;
}

// Every node of every list is classed, twice when compared: by table for the codes there are.
constexpr short kFirstCode = -5;
constexpr short kLastCode = 1071;
constexpr auto kKinds = [] {
  std::array<ValueKind, kLastCode - kFirstCode + 1> kinds{};
  for (short code = kFirstCode; code <= kLastCode; ++code)
    kinds[static_cast<std::size_t>(code - kFirstCode)] = kindOfCode(code);
  return kinds;
}();

ValueKind kindOf(short code) {
  if (code < kFirstCode || code > kLastCode) return kindOfCode(code);
  return kKinds[static_cast<std::size_t>(code - kFirstCode)];
}

bool opensGroup(const EntityList* node) {
  return node->restype == 102 && node->resval.rstring != nullptr && node->resval.rstring[0] == '{';
}

// Only the exact text "}" closes a group; a null string neither opens nor closes one.
bool closesGroup(const EntityList* node) {
  return node->restype == 102 && node->resval.rstring != nullptr && std::strcmp(node->resval.rstring, "}") == 0;
}

// The next node that counts. A 102 group (reactors, extension dictionary) belongs to the one
// object: a copy has groups of its own, or none.
const EntityList* nextCompared(const EntityList* node) {
  // For 0, 102 "{ACAD_REACTORS", 330, 102 "}", 8 the walk yields 0 and then 8. A group that is
  // never closed runs to the end of the list, and the result is null.
  while (node != nullptr) {
    if (opensGroup(node)) {
      while (node != nullptr && !closesGroup(node)) node = node->rbnext;
      if (node != nullptr) node = node->rbnext;
      // Back to the top, since the node after a closed group may open another group or be a
      // skipped one.
      continue;
    }
    if (kindOf(node->restype) != ValueKind::skipped) return node;
    node = node->rbnext;
  }
  return node;
}

bool sameText(const char* a, const char* b) {
  // Two null strings are equal, but null and "" are not.
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}

bool namesCopy(const EntityList& node, const CopyNames* copies) {
  return copies != nullptr && copies->contains({node.resval.rlname[0], node.resval.rlname[1]});
}

bool sameValue(const EntityList& a, const EntityList& b, const CopyNames* copies) {
  switch (kindOf(a.restype)) {
  case ValueKind::skipped:
  case ValueKind::marker: return true;
  case ValueKind::text: return sameText(a.resval.rstring, b.resval.rstring);
  case ValueKind::point:
    return a.resval.rpoint[0] == b.resval.rpoint[0] && a.resval.rpoint[1] == b.resval.rpoint[1] &&
           a.resval.rpoint[2] == b.resval.rpoint[2];
  case ValueKind::real: return a.resval.rreal == b.resval.rreal;
  case ValueKind::shortInt: return a.resval.rint == b.resval.rint;
  case ValueKind::longInt: return a.resval.rlong == b.resval.rlong;
  case ValueKind::wideInt: return a.resval.rlname[0] == b.resval.rlname[0];
  case ValueKind::name:
    if (a.resval.rlname[0] == b.resval.rlname[0] && a.resval.rlname[1] == b.resval.rlname[1]) return true;
    return namesCopy(b, copies) && !namesCopy(a, copies);
  case ValueKind::other: break;
  }
  // A value of unknown type is the same only where it is the same bits.
  return std::memcmp(&a.resval, &b.resval, sizeof a.resval) == 0;
}

struct Hash {
  std::uint64_t value = 1469598103934665603ull;
  void add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Each byte is mixed in before the multiplication, so the order of the bytes counts. The
    // product wraps modulo 2^64, which is well defined for unsigned values.
    for (std::size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
  }
  void addReal(double d) {
    d += 0.0; // -0.0 and 0.0 compare equal, so they hash alike
    add(&d, sizeof d);
  }
};

} // namespace

bool sameEntityData(const EntityList* a, const EntityList* b, const CopyNames* copies) {
  a = nextCompared(a);
  b = nextCompared(b);
  while (a != nullptr && b != nullptr) {
    if (a->restype != b->restype || !sameValue(*a, *b, copies)) return false;
    a = nextCompared(a->rbnext);
    b = nextCompared(b->rbnext);
  }
  return a == nullptr && b == nullptr;
}

std::uint64_t entityFingerprint(const EntityList* list) {
  Hash hash;
  for (const EntityList* node = nextCompared(list); node != nullptr; node = nextCompared(node->rbnext)) {
    hash.add(&node->restype, sizeof node->restype);
    switch (kindOf(node->restype)) {
    case ValueKind::text:
      if (node->resval.rstring != nullptr) hash.add(node->resval.rstring, std::strlen(node->resval.rstring));
      break;
    case ValueKind::point:
      for (double d : node->resval.rpoint) hash.addReal(d);
      break;
    case ValueKind::real: hash.addReal(node->resval.rreal); break;
    case ValueKind::shortInt: hash.add(&node->resval.rint, sizeof node->resval.rint); break;
    case ValueKind::longInt: hash.add(&node->resval.rlong, sizeof node->resval.rlong); break;
    case ValueKind::wideInt: hash.add(&node->resval.rlname[0], sizeof node->resval.rlname[0]); break;
    case ValueKind::name: break; // a copy may name a copy where its original names the original
    case ValueKind::skipped:
    case ValueKind::marker:
    case ValueKind::other: break;
    }
  }
  return hash.value;
}

