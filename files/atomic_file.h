// Replacing a file as a whole, so that a failed write never leaves it half written.
#pragma once

#include <string_view>

// Writes contents to a temporary file beside path (unnamed until it is complete, where the file
// system allows), checks every write and the close, flushes it to disk and renames it over path.
// A named temporary file that a killed process left there goes at the next write. An existing file keeps its permissions; a symbolic link is
// followed to the file it names. Returns true, or false with error set (an errno value or
// kNotARegularFile) and the old file, if any, as it was.
bool replaceFile(const char* path, std::string_view contents, int& error);
