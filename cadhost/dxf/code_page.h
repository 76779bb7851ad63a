// Text encodings of DXF strings. Up to AC1018 a file's strings are in its code page (ANSI_1252,
// Windows Latin-1) with \U+XXXX for other characters; from AC1021 on they are UTF-8. The module
// sees Windows Latin-1 bytes.
#pragma once

#include <string>
#include <string_view>

namespace cadhost {

// A string of the file into UTF-8.
std::string fileTextToUtf8(std::string_view raw, bool unicodeFile);
// UTF-8 into a string of the file.
std::string utf8ToFileText(std::string_view utf8, bool unicodeFile);

// UTF-8 into Windows Latin-1; a character that it lacks becomes '?'.
std::string utf8ToLatin1(std::string_view utf8);
// Windows Latin-1 into UTF-8.
std::string latin1ToUtf8(std::string_view latin1);
// True when the bytes are well-formed UTF-8 (plain ASCII is).
bool isUtf8(std::string_view text);
// The bytes as UTF-8: kept when they already are, else read as Windows Latin-1.
std::string anyTextToUtf8(std::string_view text);

} // namespace cadhost
