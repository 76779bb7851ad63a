// Text encodings of DXF strings. Up to AC1018 a file's strings are in its code page (ANSI_1252,
// Windows Latin-1) with \U+XXXX for other characters; from AC1021 on they are UTF-8. The module
// sees Windows Latin-1 bytes.
#pragma once

#include <string>
#include <string_view>

namespace cadhost {

// One character of UTF-8 text at text[i], i moved past it; a byte that starts no valid sequence is
// read as a Windows-1252 character, so nothing is lost on invalid input.
char32_t nextUtf8(std::string_view text, std::size_t& i);
void appendUtf8(std::string& out, char32_t c);

// True when raw[i] starts a \U+XXXX escape; c is then its character.
bool unicodeEscapeAt(std::string_view raw, std::size_t i, char32_t& c);
// A character as \U+XXXX ('?' beyond the Basic Multilingual Plane, which the escape cannot reach).
void appendUnicodeEscape(std::string& out, char32_t c);

// A string of the file into UTF-8.
std::string fileTextToUtf8(std::string_view raw, bool unicodeFile);
// UTF-8 into a string of the file.
std::string utf8ToFileText(std::string_view utf8, bool unicodeFile);

// UTF-8 into Windows Latin-1; a character that it lacks becomes '?'.
std::string utf8ToLatin1(std::string_view utf8);
// Windows Latin-1 into UTF-8.
std::string latin1ToUtf8(std::string_view latin1);
// The same pair for entity data, where a character that Latin-1 lacks is written \U+XXXX, as a
// drawing of the Latin-1 code page holds it: a name such as "скан.tif" reaches a module whole
// and comes back unchanged.
std::string utf8ToEscapedLatin1(std::string_view utf8);
std::string escapedLatin1ToUtf8(std::string_view latin1);
// True when the bytes are well-formed UTF-8 (plain ASCII is).
bool isUtf8(std::string_view text);
// The bytes as UTF-8: kept when they already are, else read as Windows Latin-1.
std::string anyTextToUtf8(std::string_view text);

} // namespace cadhost
