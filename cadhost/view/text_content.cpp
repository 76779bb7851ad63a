/*
 * Turns the raw string of a drawing text into the UTF-8 the page shows. plainMtext resolves the
 * backslash codes in one pass and hands its result to withSpecialCharacters, which resolves the %%
 * codes; a plain TEXT needs the second step alone. The marks for stacks and column breaks are
 * single control characters, which that second step copies through unchanged.
 */
#include "cadhost/view/text_content.h"

#include <cctype>

namespace cadhost::view {
namespace {

// Writes one to three bytes, enough for codes up to 0xFFFF; the callers pass at most four hex
// digits or three decimal ones. 0xB0 becomes C2 B0, and 0x2300 becomes E2 8C 80.
void appendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

constexpr unsigned kDegree = 0xB0, kPlusMinus = 0xB1, kDiameter = 0x2300, kNoBreakSpace = 0xA0;

} // namespace

std::string withSpecialCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A code takes three characters, so a %% at the very end of the text is copied as it stands.
    if (text[i] != '%' || i + 2 >= text.size() || text[i + 1] != '%') {
      out += text[i];
      continue;
    }
    const char code = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 2])));
    if (code == 'd') appendUtf8(out, kDegree);
    else if (code == 'p') appendUtf8(out, kPlusMinus);
    else if (code == 'c') appendUtf8(out, kDiameter);
    else if (code == '%') out += '%';
    else if (code == 'u' || code == 'o' || code == 'k') {
    } else if (std::isdigit(static_cast<unsigned char>(code))) {
      // %%nnn: the character of that code, three digits at most.
      unsigned value = 0;
      // For %%1234 the loop reads 123, which gives an opening brace, and stops with j on the 4; i
      // = j - 1 lets the outer loop go on with that 4 as ordinary text.
      std::size_t j = i + 2;
      for (; j < text.size() && j < i + 5 && std::isdigit(static_cast<unsigned char>(text[j])); ++j)
        value = value * 10 + static_cast<unsigned>(text[j] - '0');
      // Control codes are dropped, among them the numbers that the stack and column marks use.
      if (value >= 0x20) appendUtf8(out, value);
      i = j - 1;
      continue;
    } else {
      out += text.substr(i, 3); // not a code: shown as written
    }
    i += 2;
  }
  return out;
}

std::string plainMtext(std::string_view raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '{' || c == '}') continue;
    // A backslash that ends the text has no code after it and is kept.
    if (c != '\\' || i + 1 >= raw.size()) {
      out += c;
      continue;
    }
    const char code = raw[++i];
    if (code == 'P' || code == 'n') {
      out += '\n';
    } else if (code == '~') {
      appendUtf8(out, kNoBreakSpace);
    } else if (code == '\\' || code == '{' || code == '}') {
      out += code;
    } else if (code == 'U' && i + 5 < raw.size() && raw[i + 1] == '+') {
      // \U+XXXX: a character by its code.
      unsigned value = 0;
      std::size_t j = i + 2;
      for (; j < i + 6 && std::isxdigit(static_cast<unsigned char>(raw[j])); ++j)
        value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(raw[j])) ? raw[j] - '0' : (raw[j] | 0x20) - 'a' + 10);
      // With fewer than four hex digits i stays on the U, so the backslash and the U vanish and
      // the rest, from the plus sign on, is read as ordinary text.
      if (j == i + 6) {
        appendUtf8(out, value);
        i = j - 1;
      }
    } else if (std::string_view("ACcFfHhQTWp").find(code) != std::string_view::npos) {
      // A group with a value up to its semicolon.
      const std::size_t end = raw.find(';', i);
      // Without a semicolon the group runs to the end and the rest of the text is dropped.
      i = end == std::string_view::npos ? raw.size() : end;
    } else if (code == 'S') {
      const std::size_t end = raw.find(';', i);
      const std::string_view stacked = raw.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
      // The first separator splits the stack: \S1/2; gives the begin mark, 1, the bar mark, 2 and
      // the end mark. Content without a separator is written as plain text with no marks.
      const std::size_t split = stacked.find_first_of("/^#");
      if (split == std::string_view::npos) {
        out += stacked;
      } else {
        // A space would let the page break the line inside the stack.
        const auto part = [&out](std::string_view text) {
          for (const char s : text)
            if (s == ' ') appendUtf8(out, kNoBreakSpace);
            else out += s;
        };
        out += kStackBegins;
        part(stacked.substr(0, split));
        out += stacked[split] == '/' ? kStackBar : stacked[split] == '^' ? kStackTolerance : kStackDiagonal;
        part(stacked.substr(split + 1));
        out += kStackEnds;
      }
      i = end == std::string_view::npos ? raw.size() : end;
    } else if (code == 'N') {
      out += kColumnBreak;
    }
    // The rest (\L \l \O \o \K \k, toggles of under-, over- and strike-through) show nothing.
  }
  return withSpecialCharacters(out);
}

} // namespace cadhost::view
