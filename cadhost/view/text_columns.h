// The columns of an MTEXT as R2018 and later write them: an embedded object after a 101 tag
// that repeats some of the MTEXT's codes (10, 11, 40, 41, 46) with other meanings. Older
// versions write each column as an MTEXT of its own, which draws where it stands.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "cadhost/db/database.h"

namespace cadhost::view {

struct MtextColumns {
  int type = 0;  // 1 static, 2 dynamic
  int count = 0; // static: the number of columns; dynamic: 0 or as many as the text took
  double width = 0, gutter = 0;
  bool autoHeight = false;     // dynamic columns that all have the height below
  std::vector<double> heights; // one for all columns, or one a column (dynamic, not auto)
};

// A text's own tags: those before the object embedded in an MTEXT or a multiline attribute.
std::span<const Tag> ownTags(std::span<const Tag> tags);
// Of those, the ones a TEXT, an attribute and its definition share: an attribute's own
// subclass gives 71 another meaning.
std::span<const Tag> textTags(std::span<const Tag> tags);

// The columns of an MTEXT from its fields in order; nothing when it has none or they cannot be
// laid out (no width, no height).
std::optional<MtextColumns> mtextColumns(const std::vector<Field>& fields);

} // namespace cadhost::view
