#include "files/world_file_parse.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr double kDegenerate = 1e-12;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
  return line;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One number and nothing else: an optional sign, digits with one decimal point or comma, an
// optional exponent. A comma is a decimal comma, as GDAL takes it.
bool parseNumber(std::string_view text, double& value) {
  std::string number;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  std::size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) number += text[i++], ++digits;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    number += '.';
    ++i;
    while (i < text.size() && isDigit(text[i])) number += text[i++], ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    number += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    std::size_t exponentDigits = 0;
    while (i < text.size() && isDigit(text[i])) number += text[i++], ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  if (i != text.size()) return false;
  const char* end = number.data() + number.size();
  const auto [stop, error] = std::from_chars(number.data(), end, value);
  return error == std::errc{} && stop == end && std::isfinite(value);
}

// The next line of text from at, without its line end (LF, CR LF or CR); at moves past it.
std::string_view nextLine(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && text[at] != '\n' && text[at] != '\r') ++at;
  const std::string_view line = text.substr(start, at - start);
  if (at < text.size() && text[at] == '\r') {
    ++at;
    if (at < text.size() && text[at] == '\n') ++at;
  } else if (at < text.size()) {
    ++at;
  }
  return line;
}

} // namespace

bool parseWorldFileText(std::string_view text, double H, ImagePlacement& placement) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  double L[6];
  int count = 0;
  for (std::size_t at = 0; count < 6 && at < text.size();) {
    const std::string_view line = trimmed(nextLine(text, at));
    if (line.empty()) continue;
    if (!parseNumber(line, L[count])) return false;
    ++count;
  }
  if (count < 6) return false;

  ImagePlacement read = placement;
  read.uVector.x = L[0];
  read.uVector.y = L[1];
  read.vVector.x = -L[2];
  read.vVector.y = -L[3];
  read.origin.x = (((-H) * read.vVector.x + L[4]) - 0.5 * L[0]) + 0.5 * read.vVector.x;
  read.origin.y = (((-H) * read.vVector.y + L[5]) - 0.5 * L[1]) + 0.5 * read.vVector.y;
  // Finite numbers can still overflow on the way to the insertion point.
  if (!std::isfinite(read.origin.x) || !std::isfinite(read.origin.y)) return false;
  // Zero or parallel pixel vectors collapse the image onto a line or a point.
  const double lengths = std::hypot(L[0], L[1]) * std::hypot(L[2], L[3]);
  const double det = read.uVector.x * read.vVector.y - read.uVector.y * read.vVector.x;
  if (!(std::fabs(det) > kDegenerate * lengths)) return false;
  placement = read;
  return true;
}

bool parseWorldFile(std::FILE* file, double H, ImagePlacement& placement) {
  std::string text;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, got);
    if (text.size() > kLargestWorldFile) return false;
  }
  if (std::ferror(file)) return false;
  return parseWorldFileText(text, H, placement);
}
