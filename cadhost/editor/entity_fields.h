// An entity's decoded fields, read by the first field of a code or in order with a cursor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cadhost/db/database.h"

namespace cadhost {

double realOf(const Field& field, double fallback = 0);
std::int64_t integerOf(const Field& field, std::int64_t fallback = 0);
Vector3 pointOf(const Field& field);

class EntityFields {
public:
  EntityFields(const Database& db, const EntityName& name) : fields_(db.fields(name)) {}

  const std::vector<Field>& all() const { return fields_; }
  const Field* find(int code) const;
  bool has(int code) const { return find(code) != nullptr; }
  Vector3 point(int code, const Vector3& fallback = {}) const;
  double real(int code, double fallback = 0) const;
  std::int64_t integer(int code, std::int64_t fallback = 0) const;
  std::string text(int code) const;
  // Every point of a code, in order.
  std::vector<Vector3> points(int code) const;
  // The extrusion direction (210), the world's z axis when there is none.
  Vector3 extrusion() const { return point(210, {0, 0, 1}); }

private:
  std::vector<Field> fields_;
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
