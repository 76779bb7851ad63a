/*
 * Reads single values of an entity straight from its tags and leaves decoding the whole record to
 * all(). Numbers and points start from first(), which finds the first folded field of a code;
 * text() and name() use it only to see whether the code is there and then ask the database for the
 * value. A fallback stands for a field that is absent or of another kind, while a number that
 * cannot be parsed reads as 0.
 */
#include "cadhost/db/entity_fields.h"

#include "cadhost/dxf/numbers.h"

namespace cadhost {

double realOf(const Field& field, double fallback) {
  if (const auto* v = std::get_if<double>(&field.value)) return *v;
  if (const auto* v = std::get_if<std::int64_t>(&field.value)) return static_cast<double>(*v);
  return fallback;
}

std::int64_t integerOf(const Field& field, std::int64_t fallback) {
  if (const auto* v = std::get_if<std::int64_t>(&field.value)) return *v;
  return fallback;
}

Vector3 pointOf(const Field& field) {
  if (const auto* v = std::get_if<Vector3>(&field.value)) return *v;
  return {};
}

// Returning false from the callback stops the folding at the first match. The result points into
// tags_, so it lasts no longer than those tags.
EntityFields::Tags EntityFields::first(int code) const {
  Tags found;
  foldedFields(tags_, [&](int c, std::size_t at, std::size_t count) {
    if (c != code) return true;
    found = {&tags_[at], count};
    return false;
  });
  return found;
}

const std::vector<Field>& EntityFields::all() const {
  // Decoded once and then kept: a reader that has called this does not show later changes to the
  // entity.
  if (!decoded_) decoded_ = db_.fields(name_);
  return *decoded_;
}

// Needs at least two tags in the order x, y, z; with a count of 2 the height is 0.
Vector3 pointOfTags(const Tag* t, std::size_t count) {
  const auto real = [](const Tag& tag) { return parseReal(tag.value()).value_or(0); };
  return {real(t[0]), real(t[1]), count == 3 ? real(t[2]) : 0};
}

// For code 10 in the order 10 11 20 21 this takes the 10 and the 20, and for code 11 the 11 and
// the 21. The first tag of each coordinate wins, and a missing z reads as 0.
std::optional<Vector3> scatteredPoint(std::span<const Tag> tags, int code) {
  const int z = pointZCode(code);
  const Tag *x = nullptr, *y = nullptr, *height = nullptr;
  for (const Tag& tag : tags) {
    const int c = static_cast<int>(tag.code);
    if (c == code && !x) x = &tag;
    else if (c == code + 10 && !y) y = &tag;
    else if (z != 0 && c == z && !height) height = &tag;
  }
  if (!x || !y) return std::nullopt;
  const auto real = [](const Tag* tag) { return tag ? parseReal(tag->value()).value_or(0) : 0.0; };
  return Vector3{real(x), real(y), real(height)};
}

namespace {

bool integerType(ValueType type) {
  return type == ValueType::int16 || type == ValueType::int32 || type == ValueType::int64 ||
         type == ValueType::boolean;
}

} // namespace

Vector3 EntityFields::point(int code, const Vector3& fallback) const {
  const Tags t = first(code);
  if (t.count > 1) return pointOfTags(t.first, t.count);
  // A point code folded to a single tag has no y right after it, so its coordinates are looked for
  // separately.
  if (t.count == 1 && isPointCode(code)) return scatteredPoint(tags_, code).value_or(fallback);
  return fallback;
}

double EntityFields::real(int code, double fallback) const {
  const Tags t = first(code);
  if (t.count != 1) return fallback;
  const ValueType type = valueTypeOf(code).value_or(ValueType::text);
  if (type == ValueType::real) return parseReal(t.first->value()).value_or(0);
  if (integerType(type)) return static_cast<double>(parseInteger(t.first->value()).value_or(0));
  return fallback;
}

// Takes integer and boolean codes only; a code of real numbers gives the fallback and is not
// rounded.
std::int64_t EntityFields::integer(int code, std::int64_t fallback) const {
  const Tags t = first(code);
  if (t.count != 1 || !integerType(valueTypeOf(code).value_or(ValueType::text))) return fallback;
  return parseInteger(t.first->value()).value_or(0);
}

std::string EntityFields::text(int code) const {
  // Looks only at the tags this reader was given, so a code that stands outside a given part
  // yields an empty text.
  if (!has(code)) return {};
  const auto value = db_.field(name_, code);
  const auto* v = value ? std::get_if<std::string>(&*value) : nullptr;
  return v ? *v : std::string();
}

std::optional<EntityName> EntityFields::name(int code) const {
  if (!has(code)) return std::nullopt;
  const auto value = db_.field(name_, code);
  const auto* v = value ? std::get_if<EntityName>(&*value) : nullptr;
  return v ? std::optional<EntityName>(*v) : std::nullopt;
}

std::vector<Vector3> EntityFields::points(int code) const {
  std::vector<Vector3> out;
  foldedFields(tags_, [&](int c, std::size_t at, std::size_t count) {
    if (c == code && count > 1) out.push_back(pointOfTags(&tags_[at], count));
    return true;
  });
  return out;
}

} // namespace cadhost
