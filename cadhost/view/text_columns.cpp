/*
 * Cuts a text's tags down to its own, and reads the column layout from the object embedded after
 * them. ownTags and textTags return a shortened span over the caller's tags, so nothing is copied
 * and the tags must outlive the result. mtextColumns works on fields and takes the other side of
 * the 101 mark, keeping a single value from before it.
 */
#include "cadhost/view/text_columns.h"

#include <algorithm>
#include <cmath>

#include "cadhost/db/entity_fields.h"

namespace cadhost::view {

std::span<const Tag> ownTags(std::span<const Tag> tags) {
  const auto end = std::find_if(tags.begin(), tags.end(), [](const Tag& tag) { return tag.code == 101; });
  return tags.first(static_cast<std::size_t>(end - tags.begin()));
}

std::span<const Tag> textTags(std::span<const Tag> tags) {
  const auto end = std::find_if(tags.begin(), tags.end(), [](const Tag& tag) {
    return tag.code == 101 || (tag.code == 100 && tag.value().starts_with("AcDbAttribute"));
  });
  return tags.first(static_cast<std::size_t>(end - tags.begin()));
}

std::optional<MtextColumns> mtextColumns(const std::vector<Field>& fields) {
  MtextColumns columns;
  bool embedded = false;
  double definedHeight = 0, ownHeight = 0;
  for (const Field& field : fields) {
    if (field.code == 101) {
      embedded = true;
      continue;
    }
    // The two sides of the 101 mark give 46 different meanings: before it a fallback height, after
    // it the height of one more column.
    if (!embedded) {
      if (field.code == 46) ownHeight = realOf(field);
      continue;
    }
    switch (field.code) {
    case 41: definedHeight = realOf(field); break;
    case 71: columns.type = static_cast<int>(integerOf(field)); break;
    case 72: columns.count = static_cast<int>(std::clamp<std::int64_t>(integerOf(field), 0, 1000)); break;
    case 44: columns.width = realOf(field); break;
    case 45: columns.gutter = realOf(field); break;
    case 73: columns.autoHeight = integerOf(field) != 0; break;
    case 46: columns.heights.push_back(realOf(field)); break;
    default: break;
    }
  }
  if (columns.type != 1 && columns.type != 2) return std::nullopt;
  // Static columns and dynamic ones of one height stand as high as the MTEXT's defined height.
  if (columns.type == 1 || columns.autoHeight || columns.heights.empty())
    columns.heights = {definedHeight > 0 ? definedHeight : ownHeight};
  // With 46 = 5 ahead of the mark and 71 = 1, 44 = 30, 41 = 0 behind it, heights is {5} by now and
  // the layout is accepted.
  const auto usable = [](double v) { return std::isfinite(v) && v > 0; };
  if (!usable(columns.width) || !std::all_of(columns.heights.begin(), columns.heights.end(), usable)) return std::nullopt;
  if (!std::isfinite(columns.gutter) || columns.gutter < 0) columns.gutter = 0;
  return columns;
}

} // namespace cadhost::view
