// Boxes of block references and hatches read straight from their tags, where building their
// shapes would cost the index most of its time: nothing where the tags are not plain enough.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "cadhost/editor/geometry/entity_shapes.h"

namespace cadhost {

// The base point and extents of each block that references name, by the name as they give it:
// read once for all the references to it.
struct BlockBox {
  Vector3 base;
  Extents extents;
};
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
using BlockBoxes = std::unordered_map<std::string, BlockBox, NameHash, std::equal_to<>>;

// A box that holds the shape of an INSERT without attributes (its block's extents placed in its
// outer cells) or of a HATCH whose boundaries are all polylines; not yet grown for chords.
std::optional<Rectangle> quickBox(ShapeReader& reader, BlockBoxes& blocks, std::string_view type,
                                  std::span<const Tag> tags);

} // namespace cadhost
