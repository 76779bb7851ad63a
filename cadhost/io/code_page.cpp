/*
 * Converts strings between UTF-8 and Windows-1252 bytes, with or without \U+XXXX escapes for
 * characters that the single-byte set lacks. The conversions go one character at a time: nextUtf8
 * or fromCp1252 decodes a code point, and appendUtf8, toCp1252 or appendUnicodeEscape writes it
 * out. Malformed UTF-8 raises no error while decoding; its bytes are read as Windows-1252. No
 * state is kept between calls.
 */
#include "cadhost/io/code_page.h"

#include <cstdint>

namespace cadhost {

namespace {

// Windows-1252 0x80-0x9F; the five bytes it leaves undefined map onto the C1 controls, so every
// byte has a character and back.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t fromCp1252(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char32_t{byte};
}

// The byte for a character, or -1 where Windows-1252 has none.
int toCp1252(char32_t c) {
  // U+0080 to U+009F are left to the table: U+0081 is found at index 1 and gives 0x81, but U+0080
  // gives -1, since byte 0x80 is the euro sign.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == c) return 0x80 + i;
  return -1;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

} // namespace

// The caller passes a valid code point; surrogates and values above 0x10FFFF are not checked here.
// U+20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Needs i < text.size(), since the lead byte is read unchecked.
char32_t nextUtf8(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  int length = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    c = lead & 0x07;
  }
  if (length == 0 || i + length > text.size()) {
    ++i;
    return fromCp1252(lead);
  }
  for (int k = 1; k < length; ++k) {
    const auto trail = static_cast<unsigned char>(text[i + k]);
    // Only the lead is consumed, so the byte that broke the sequence is read afresh. In Latin-1
    // "étu", E9 announces three bytes but 't' is no trail byte: the result is U+00E9, and 't'
    // comes next.
    if ((trail & 0xC0) != 0x80) {
      ++i;
      return fromCp1252(lead);
    }
    c = (c << 6) | (trail & 0x3F);
  }
  constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms (C0 80 decodes to 0, below the two-byte minimum of 0x80), surrogates
  // and values past the end of Unicode.
  if (c < kMinimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return fromCp1252(lead);
  }
  i += length;
  return c;
}

bool unicodeEscapeAt(std::string_view raw, std::size_t i, char32_t& c) {
  // The 7 covers the backslash, the U, the plus and four digits, so the reads after this check
  // stay inside raw.
  if (raw[i] != '\\' || i + 7 > raw.size() || (raw[i + 1] != 'U' && raw[i + 1] != 'u') || raw[i + 2] != '+')
    return false;
  c = 0;
  for (int k = 0; k < 4; ++k) {
    const int d = hexDigit(raw[i + 3 + k]);
    if (d < 0) return false;
    c = (c << 4) | static_cast<char32_t>(d);
  }
  // An escape for a surrogate is refused, so fileTextToUtf8 leaves it in the text as written.
  return !(c >= 0xD800 && c <= 0xDFFF);
}

void appendUnicodeEscape(std::string& out, char32_t c) {
  if (c >= 0x10000) {
    out += '?'; // \U+XXXX reaches the Basic Multilingual Plane only
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\U+";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
}

std::string fileTextToUtf8(std::string_view raw, bool unicodeFile) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    char32_t c = 0;
    if (unicodeEscapeAt(raw, i, c)) {
      appendUtf8(out, c);
      i += 7;
    } else if (unicodeFile) {
      appendUtf8(out, nextUtf8(raw, i));
    } else {
      appendUtf8(out, fromCp1252(static_cast<unsigned char>(raw[i])));
      ++i;
    }
  }
  return out;
}

std::string utf8ToFileText(std::string_view utf8, bool unicodeFile) {
  if (unicodeFile) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = nextUtf8(utf8, i);
    const int byte = toCp1252(c);
    if (byte >= 0) out += static_cast<char>(byte);
    else appendUnicodeEscape(out, c);
  }
  return out;
}

std::string utf8ToLatin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const int byte = toCp1252(nextUtf8(utf8, i));
    out += byte >= 0 ? static_cast<char>(byte) : '?';
  }
  return out;
}

std::string latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (const char c : latin1) appendUtf8(out, fromCp1252(static_cast<unsigned char>(c)));
  return out;
}

// Entity data is held as a Latin-1 drawing's file holds its strings.
std::string utf8ToEscapedLatin1(std::string_view utf8) { return utf8ToFileText(utf8, false); }
std::string escapedLatin1ToUtf8(std::string_view latin1) { return fileTextToUtf8(latin1, false); }

bool isUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The prefixes 6, 14 and 30 are the bits 110, 1110 and 11110 that lead two, three and four
    // bytes; 0 marks a byte that leads none, such as 0x80.
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

// The choice holds for the whole text: one byte that fails the test makes all of it count as
// Latin-1, whereas nextUtf8 falls back for single bytes.
std::string anyTextToUtf8(std::string_view text) {
  return isUtf8(text) ? std::string(text) : latin1ToUtf8(text);
}

} // namespace cadhost
