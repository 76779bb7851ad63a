/*
 * Gathers a point whose coordinates may stand apart among an entity's tags: the first tag of each
 * code counts, and x and y are required while z may be missing.
 */
#include "cadhost/dxf/numbers.h"
#include "cadhost/editor/geometry/entity_fields.h"

namespace cadhost {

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
  // A missing height or a number that does not parse becomes 0.
  const auto real = [](const Tag* tag) { return tag ? parseReal(tag->value()).value_or(0) : 0.0; };
  return Vector3{real(x), real(y), real(height)};
}

} // namespace cadhost
