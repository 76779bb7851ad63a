// Reads the tags of a large text whose lines end with LF in parts side by side: a tag is two
// lines, so the line feeds counted as the file was read say where a tag begins and which tag it
// is, and each part writes its tags in their place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "cadhost/dxf/file_bytes.h"
#include "cadhost/dxf/tag.h"

namespace cadhost {

struct TagsInParts {
  std::size_t count = 0;               // tags read, to the end of the text
  std::size_t zeros = 0;               // of them with group code 0: each starts a record
  std::uint64_t nameAsHandleLine = 0;  // as TagReader::nameAsHandleLine, for the whole text
};

// Texts below this size are read one tag after another.
inline constexpr std::size_t kLeastForParts = 8u << 20;

// text is the file's bytes from skip on (after a byte order mark); tags is resized to the count
// of tags read. Nothing where a part meets anything but plain tags to its end (a malformed tag,
// a file too small, no counts): the caller then reads the text one tag after another, which
// says what is wrong and where, and tags and spills may hold what the parts left.
// spills[0] keeps the spilled tags of the first part, the others those of the parts after it;
// all must outlive the tags.
std::optional<TagsInParts> readTagsInParts(const FileBytes& bytes, std::size_t skip, std::vector<Tag>& tags,
                                           std::vector<std::deque<TagSpill>*> spills,
                                           std::size_t least = kLeastForParts);

} // namespace cadhost
