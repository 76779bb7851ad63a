// Building the text of a file before it is written as a whole.
#pragma once

#include <string>

// Appends the printf-formatted text to out.
[[gnu::format(printf, 2, 3)]] void appendFormat(std::string& out, const char* format, ...);
