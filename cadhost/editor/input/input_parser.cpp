#include "cadhost/editor/input/input_parser.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace cadhost {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::optional<double> parseNumber(std::string_view text) {
  text = trimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // from_chars knows "inf" and "nan"; a coordinate must be a plain finite number.
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+'))
      return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::vector<std::string_view> splitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !isBlank(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

std::optional<Point3> parsePoint(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
  Point3 p;
  double* coordinates[] = {&p.x, &p.y, &p.z};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto value = parseNumber(parts[i]);
    if (!value) return std::nullopt;
    *coordinates[i] = *value;
  }
  return p;
}

std::optional<std::string> parseHandleInput(std::string_view text) {
  text = trimBlanks(text);
  if (text.size() < 2 || text.front() != '#') return std::nullopt;
  text.remove_prefix(1);
  for (const char c : text)
    if (!isHexDigit(c)) return std::nullopt;
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  if (text.size() > 16) return std::nullopt; // more than a 64-bit handle
  return upperAscii(text);
}

std::optional<CommandWord> parseCommandWord(std::string_view text) {
  text = trimBlanks(text);
  CommandWord word;
  if (!text.empty() && text.front() == '\'') {
    word.transparent = true;
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.front() == '_' || text.front() == '.')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (const char c : text)
    if (isBlank(c) || c == '(' || c == ')' || c == '"' || c == '\'' ||
        static_cast<unsigned char>(c) < 0x20)
      return std::nullopt;
  word.name = upperAscii(text);
  return word;
}

SelectionInput parseSelectionInput(std::string_view text) {
  SelectionInput input;
  text = trimBlanks(text);
  if (text.empty()) {
    input.kind = SelectionInput::end;
    return input;
  }
  if (auto point = parsePoint(text)) {
    input.kind = SelectionInput::point;
    input.p1 = *point;
    return input;
  }
  if (auto handle = parseHandleInput(text)) {
    input.kind = SelectionInput::byHandle;
    input.handle = std::move(*handle);
    return input;
  }
  const auto words = splitWords(text);
  const std::string keyword = upperAscii(words.front());
  if (words.size() == 1) {
    if (keyword == "ALL" || keyword == "_ALL" || keyword == "_X") input.kind = SelectionInput::all;
    else if (keyword == "L" || keyword == "_L") input.kind = SelectionInput::last;
    else if (keyword == "P" || keyword == "_P") input.kind = SelectionInput::previous;
    else if (keyword == "W" || keyword == "_W") input.kind = SelectionInput::window;
    else if (keyword == "C" || keyword == "_C") input.kind = SelectionInput::crossing;
    return input;
  }
  if (words.size() == 3 && (keyword == "W" || keyword == "_W" || keyword == "C" || keyword == "_C")) {
    const auto p1 = parsePoint(words[1]);
    const auto p2 = parsePoint(words[2]);
    if (p1 && p2) {
      input.kind = keyword.back() == 'W' ? SelectionInput::window : SelectionInput::crossing;
      input.p1 = *p1;
      input.p2 = *p2;
      input.hasCorners = true;
    }
  }
  return input;
}

} // namespace cadhost
