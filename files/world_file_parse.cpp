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
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isLetter(char c, char lower) { return c == lower || c == lower - 'a' + 'A'; }

// Copies a run of digits from text at i into number; returns how many.
std::size_t copyDigits(std::string_view text, std::size_t& i, bool (*digit)(char), std::string& number) {
  std::size_t count = 0;
  for (; i < text.size() && digit(text[i]); ++i, ++count) number += text[i];
  return count;
}

// The forms of infinity and NaN that C and Windows runtimes read or write.
bool startsNotFinite(std::string_view text) {
  constexpr std::string_view kForms[] = {"inf", "nan", "1.#inf", "1.#qnan", "1.#snan", "1.#ind"};
  for (std::string_view form : kForms) {
    if (text.size() < form.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < form.size() && same; ++i)
      same = text[i] == form[i] || (form[i] >= 'a' && form[i] <= 'z' && isLetter(text[i], form[i]));
    if (same) return true;
  }
  return false;
}

// The number that the line begins with, as C's strtod reads it (decimal or hexadecimal, with an
// exponent only when digits follow it), read without regard to the locale; whatever comes after
// it is ignored. A comma stands for
// the decimal point as well, as GDAL takes it. False for a line without a leading number and for
// a value that is not finite.
bool parseLeadingNumber(std::string_view text, double& value) {
  std::string number;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  if (startsNotFinite(text.substr(i))) return false;
  const bool hexadecimal = i + 2 < text.size() && text[i] == '0' && isLetter(text[i + 1], 'x') &&
                           (isHexDigit(text[i + 2]) || ((text[i + 2] == '.' || text[i + 2] == ',') &&
                                                         i + 3 < text.size() && isHexDigit(text[i + 3])));
  if (hexadecimal) i += 2;
  bool (*const digit)(char) = hexadecimal ? isHexDigit : isDigit;
  std::size_t digits = copyDigits(text, i, digit, number);
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    const std::size_t point = number.size();
    number += '.';
    ++i;
    const std::size_t fraction = copyDigits(text, i, digit, number);
    if (fraction == 0) number.resize(point);
    digits += fraction;
  }
  if (digits == 0) return false;
  // The exponent counts only with digits: "0.5e" is 0.5 followed by text.
  const char exponent = hexadecimal ? 'p' : 'e';
  if (i < text.size() && isLetter(text[i], exponent)) {
    std::size_t j = i + 1;
    std::string tail(1, exponent);
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) tail += text[j++];
    if (copyDigits(text, j, isDigit, tail) > 0) number += tail;
  }
  const char* end = number.data() + number.size();
  const auto format = hexadecimal ? std::chars_format::hex : std::chars_format::general;
  const auto [stop, error] = std::from_chars(number.data(), end, value, format);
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
    if (!parseLeadingNumber(line, L[count])) return false;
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
