/*
 * Converts file names between UTF-8 and code page 1252, one character at a time by way of its
 * Unicode number. Towards Latin-1, a sequence is measured, decoded and looked up, and a byte that
 * starts no valid sequence is copied as it is. Towards UTF-8, a byte or a drawing escape becomes a
 * number that is then encoded. Both directions share one table for the bytes 0x80 to 0x9F, where
 * the code page departs from Unicode.
 */
#include "files/path_text.h"

#include <cstdint>

namespace {

// Windows Latin-1 (code page 1252) from 0x80 to 0x9F; 0 where the code page has no character.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Outside the table a byte is its own Unicode number. A gap in the table falls through to the same
// rule, so 0x81 becomes U+0081.
char32_t fromLatin1(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0 && kHighControls[byte - 0x80] != 0) return kHighControls[byte - 0x80];
  return byte;
}

int toLatin1(char32_t c) {
  // U+0080 to U+009F are left out: U+0080 must not become byte 0x80, which is the euro sign here.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] != 0 && kHighControls[i] == c) return 0x80 + i;
  return -1;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Four, six and six bits: 0x20AC gives E2 82 AC.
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

// The length of the well-formed UTF-8 sequence at text[i], or 0.
std::size_t sequenceLength(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const std::size_t length = lead < 0x80          ? 1
                             : (lead >> 5) == 6   ? 2
                             : (lead >> 4) == 14  ? 3
                             : (lead >> 3) == 30  ? 4
                                                  : 0;
  if (length == 0 || i + length > text.size()) return 0;
  // This is what tells Latin-1 from UTF-8: 0xE4 followed by "h" looks like the start of three
  // bytes, but "h" is no continuation byte, so the result is 0.
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  return length;
}

int hexDigit(char d) {
  if (d >= '0' && d <= '9') return d - '0';
  if (d >= 'a' && d <= 'f') return d - 'a' + 10;
  if (d >= 'A' && d <= 'F') return d - 'A' + 10;
  return -1;
}

// "\U+XXXX" at text[i], with four hexadecimal digits naming a character that is no surrogate.
bool escapeAt(std::string_view text, std::size_t i, char32_t& c) {
  // The length is tested first, which keeps the reads of text[i + 1] to text[i + 6] in range.
  if (i + 7 > text.size() || text[i] != '\\' || (text[i + 1] != 'U' && text[i + 1] != 'u') ||
      text[i + 2] != '+')
    return false;
  c = 0;
  for (std::size_t k = i + 3; k < i + 7; ++k) {
    const int value = hexDigit(text[k]);
    if (value < 0) return false;
    c = (c << 4) | static_cast<char32_t>(value);
  }
  // Zero is refused because it would end the name early once it is used as a C string. On false, c
  // may hold a partial value and must not be used.
  return c != 0 && !(c >= 0xD800 && c <= 0xDFFF);
}

} // namespace

std::string latin1FromFileName(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = sequenceLength(utf8, i);
    if (length == 0) {
      out += utf8[i++];
      continue;
    }
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The mask drops the length bits of the lead byte: for C3 BC it is 0x1F, leaving 3, and 3 << 6
    // | 0x3C is 0xFC. A single byte has no such bits and is taken whole.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    const int byte = toLatin1(c);
    out += byte >= 0 ? static_cast<char>(byte) : '?';
    i += length;
  }
  return out;
}

std::string fileNameFromLatin1(std::string_view latin1, bool drawingEscapes) {
  std::string out;
  out.reserve(latin1.size() * 2);
  for (std::size_t i = 0; i < latin1.size(); ++i) {
    char32_t escaped = 0;
    if (drawingEscapes && escapeAt(latin1, i, escaped)) {
      appendUtf8(out, escaped);
      // The escape is seven characters long; the loop's own ++i adds the last one.
      i += 6;
      continue;
    }
    appendUtf8(out, fromLatin1(static_cast<unsigned char>(latin1[i])));
  }
  return out;
}
