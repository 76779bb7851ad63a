// Tags field by field as decoding folds them: a point's x, y (and z) tags are one field.
#pragma once

#include <cstddef>
#include <span>

#include "cadhost/db/database.h"
#include "cadhost/dxf/group_codes.h"

namespace cadhost {

// visit(code, index of the field's first tag, count of its tags) until it returns false.
template <typename Visit>
void foldedFields(std::span<const Tag> tags, Visit visit) {
  for (std::size_t i = 0; i < tags.size();) {
    const int code = tags[i].code;
    std::size_t count = 1;
    if (isPointCode(code) && i + 1 < tags.size() && tags[i + 1].code == code + 10) {
      count = 2;
      const int z = pointZCode(code);
      if (z != 0 && i + 2 < tags.size() && tags[i + 2].code == z) count = 3;
    }
    if (!visit(code, i, count)) return;
    i += count;
  }
}

} // namespace cadhost
