#include "cadhost/io/terminal_text.h"

#include <cstdio>

namespace cadhost {
namespace {

// The length of the well-formed UTF-8 sequence at text[i] and its code point; 0 where none
// starts (a stray byte, an overlong form, a surrogate or a cut sequence).
std::size_t sequenceAt(std::string_view text, std::size_t i, char32_t& point) {
  const auto byte = static_cast<unsigned char>(text[i]);
  if (byte < 0x80) {
    point = byte;
    return 1;
  }
  const std::size_t length = byte >= 0xC2 && byte < 0xE0 ? 2 : byte >= 0xE0 && byte < 0xF0 ? 3
                             : byte >= 0xF0 && byte < 0xF5 ? 4 : 0;
  if (length == 0 || i + length > text.size()) return 0;
  point = byte & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    point = (point << 6) | (next & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kLeast[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return 0;
  return length;
}

bool drivesTerminal(char32_t c) {
  return (c < 0x20 && c != '\n' && c != '\t') || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// Walks the text, handing each piece to keep (a run of harmless text) or to drop (one byte
// that is no UTF-8, or one code point that drives the terminal).
template <typename Keep, typename Drop>
void walk(std::string_view text, Keep keep, Drop drop) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size();) {
    char32_t point = 0;
    const std::size_t length = sequenceAt(text, i, point);
    if (length != 0 && !drivesTerminal(point)) {
      i += length;
      continue;
    }
    keep(text.substr(run, i - run));
    if (length == 0) drop(static_cast<unsigned char>(text[i]), false);
    else drop(point, true);
    i += length == 0 ? 1 : length;
    run = i;
  }
  keep(text.substr(run));
}

} // namespace

std::string terminalText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  walk(
      utf8, [&](std::string_view piece) { out += piece; },
      [&](char32_t c, bool decoded) {
        char shown[16];
        if (decoded && c >= 0x80) std::snprintf(shown, sizeof shown, "\\u%04X", static_cast<unsigned>(c));
        else std::snprintf(shown, sizeof shown, "\\x%02X", static_cast<unsigned>(c));
        out += shown;
      });
  return out;
}

std::string withoutTerminalControls(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  walk(
      utf8, [&](std::string_view piece) { out += piece; },
      [&](char32_t c, bool decoded) {
        // Latin-1 letters typed where the terminal is not UTF-8 stay; C1 bytes go.
        if (!decoded && c >= 0xA0) out += static_cast<char>(c);
      });
  std::erase(out, '\n');
  return out;
}

} // namespace cadhost
