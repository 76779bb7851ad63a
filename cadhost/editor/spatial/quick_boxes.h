// Boxes of block references and hatches read straight from their tags, where building their
// shapes would cost the index most of its time: nothing where the tags are not plain enough.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "cadhost/editor/geometry/entity_shapes.h"

namespace cadhost {

// A box that holds the shape of an INSERT without attributes (its block's extents placed in its
// outer cells) or of a HATCH whose boundaries are all polylines; not yet grown for chords.
std::optional<Rectangle> quickBox(ShapeReader& reader, std::string_view type, std::span<const Tag> tags);

} // namespace cadhost
