// Writes DXF tags: each as its group code line and value line, with the line ends it was read with.
#pragma once

#include <string>
#include <string_view>

#include "cadhost/db/database.h"

namespace cadhost {

void appendTag(std::string& out, const Tag& tag);

// The group code line of a tag written anew: right-aligned in three columns ("  8", " 10", "330").
std::string formatGroupCode(int code);

// Writes all of data to a file descriptor; false (errno set) if it cannot.
bool writeAll(int fd, std::string_view data);

} // namespace cadhost
