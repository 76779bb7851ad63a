// File names as the file system has them (UTF-8) beside the module's Latin-1 texts.
#pragma once

#include <string>
#include <string_view>

// UTF-8 into Windows Latin-1; a character that it lacks becomes '?'. Bytes that are not UTF-8
// are taken as Latin-1 already.
std::string latin1FromFileName(std::string_view utf8);
// Windows Latin-1 into UTF-8. With drawingEscapes, "\U+XXXX" (how a drawing holds a character
// outside its code page) becomes that character.
std::string fileNameFromLatin1(std::string_view latin1, bool drawingEscapes = false);
