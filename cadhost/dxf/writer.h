// Writes DXF tags: each as its group code line and value line, with the line ends it was read with,
// or as binary DXF.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cadhost/dxf/tag.h"

namespace cadhost {

// How a drawing's file holds its tags.
enum class FileFormat : std::uint8_t {
  text,                // lines end as each tag was read (LF or CR LF)
  textCrOnly,          // every line ends with a CR alone
  binaryOneByteCodes,  // binary DXF of R12: one-byte group codes, 255 escaping larger ones
  binary,              // binary DXF from R13 on: two-byte group codes
};

void appendTag(std::string& out, const Tag& tag);
// file is the text the tags were read from, if any: runs of tags that lie in it as they are
// written are copied from it in one piece.
void appendTags(std::string& out, std::span<const Tag> tags, FileFormat format, std::string_view file = {});

// The group code line of a tag written anew: right-aligned in three columns ("  8", " 10", "330").
std::string formatGroupCode(int code);

// Writes all of data to a file descriptor; false (errno set) if it cannot.
bool writeAll(int fd, std::string_view data);

} // namespace cadhost
