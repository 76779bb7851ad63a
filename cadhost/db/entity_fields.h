// The one reader of an entity's fields: by the first field of a code or in order with a cursor.
// Numbers and points are read from the tags as they are asked for; the whole record is decoded
// only for a text or a walk over all fields.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/db/tag_folding.h"

namespace cadhost {

double realOf(const Field& field, double fallback = 0);
std::int64_t integerOf(const Field& field, std::int64_t fallback = 0);
Vector3 pointOf(const Field& field);

// A point from its x, y (and z) tags.
Vector3 pointOfTags(const Tag* first, std::size_t count);
// The first point of a code read by the codes of its coordinates wherever they stand (old files
// write 10 11 20 21): nothing without both an x and a y.
std::optional<Vector3> scatteredPoint(std::span<const Tag> tags, int code);

class EntityFields {
public:
  EntityFields(const Database& db, const EntityName& name) : db_(db), name_(name), tags_(db.tags(name)) {}
  // Numbers and points read from a part of the entity's tags only (all() and text() still read
  // the whole record).
  EntityFields(const Database& db, const EntityName& name, std::span<const Tag> part)
      : db_(db), name_(name), tags_(part) {}

  const std::vector<Field>& all() const;
  bool has(int code) const { return first(code).count != 0; }
  Vector3 point(int code, const Vector3& fallback = {}) const;
  double real(int code, double fallback = 0) const;
  std::int64_t integer(int code, std::int64_t fallback = 0) const;
  std::string text(int code) const;
  // The object a handle field names (a 330 or 340), if it names one in the drawing.
  std::optional<EntityName> name(int code) const;
  // Every point of a code, in order.
  std::vector<Vector3> points(int code) const;
  // The extrusion direction (210), the world's z axis when there is none.
  Vector3 extrusion() const { return point(210, {0, 0, 1}); }

private:
  // The tags of the first field of a code, as decoding folds them (a point's x, y and z).
  struct Tags {
    const Tag* first = nullptr;
    std::size_t count = 0; // 0: no such field; 2 or 3 for a point
  };
  Tags first(int code) const;

  const Database& db_;
  EntityName name_;
  std::span<const Tag> tags_;
  mutable std::optional<std::vector<Field>> decoded_;
};

// Walks fields in order: what a record with repeated groups (hatch paths) needs.
class FieldCursor {
public:
  explicit FieldCursor(const std::vector<Field>& fields, std::size_t from = 0) : fields_(fields), at_(from) {}
  bool done() const { return at_ >= fields_.size(); }
  bool at(int code) const { return !done() && fields_[at_].code == code; }
  // The next field if it has this code.
  const Field* take(int code) {
    if (!at(code)) return nullptr;
    return &fields_[at_++];
  }
  // Skips up to and including the next field of this code; null if there is none.
  const Field* seek(int code) {
    while (!done())
      if (fields_[at_++].code == code) return &fields_[at_ - 1];
    return nullptr;
  }
  void skip() { ++at_; }

private:
  const std::vector<Field>& fields_;
  std::size_t at_;
};

} // namespace cadhost
