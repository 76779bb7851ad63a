/*
 * Gives typed access to an entity's decoded fields, returning a fallback when a code is absent or
 * its value has another type. Single-value lookups go through find, so the first field of a code
 * decides.
 */
#include "cadhost/editor/entity_fields.h"

namespace cadhost {

double realOf(const Field& field, double fallback) {
  if (const auto* v = std::get_if<double>(&field.value)) return *v;
  // Integers widen to real, but integerOf does not accept a real in return.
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

// The pointer refers into fields_, so it must not outlive this object.
const Field* EntityFields::find(int code) const {
  for (const Field& f : fields_)
    if (f.code == code) return &f;
  return nullptr;
}

Vector3 EntityFields::point(int code, const Vector3& fallback) const {
  const Field* f = find(code);
  // A first field of another type yields the fallback, even if a later one with this code holds a
  // point; points() skips such fields instead.
  const auto* p = f ? std::get_if<Vector3>(&f->value) : nullptr;
  return p ? *p : fallback;
}

double EntityFields::real(int code, double fallback) const {
  const Field* f = find(code);
  return f ? realOf(*f, fallback) : fallback;
}

std::int64_t EntityFields::integer(int code, std::int64_t fallback) const {
  const Field* f = find(code);
  return f ? integerOf(*f, fallback) : fallback;
}

std::string EntityFields::text(int code) const {
  const Field* f = find(code);
  const auto* v = f ? std::get_if<std::string>(&f->value) : nullptr;
  return v ? *v : std::string();
}

std::vector<Vector3> EntityFields::points(int code) const {
  std::vector<Vector3> out;
  for (const Field& f : fields_)
    if (f.code == code)
      if (const auto* p = std::get_if<Vector3>(&f.value)) out.push_back(*p);
  return out;
}

} // namespace cadhost
