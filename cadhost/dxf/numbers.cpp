#include "cadhost/dxf/numbers.h"

#include <charconv>
#include <cmath>

namespace cadhost {

std::string_view trimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string upperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

namespace {

// Powers of ten that a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLastExactPower = 22;
constexpr std::uint64_t kExactMantissa = std::uint64_t{1} << 53;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The usual short decimal ("-12.5", "0.001", "1.5E+20") where its digits and its power of ten are
// both exact doubles: then one multiplication or division rounds as a correctly rounded reading
// of the whole text does. False for anything else, which the general reader takes. (A flag and
// a double rather than an optional: the optional built in memory stalled every call.)
bool shortDecimal(std::string_view text, double& result) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = *p == '-';
  if (negative) ++p;
  std::uint64_t mantissa = 0;
  int significant = 0; // digits from the first non-zero one on
  int scale = 0;       // the power of ten the digits are shifted by
  bool anyDigit = false;
  const auto digit = [&](char c, bool fraction) {
    anyDigit = true;
    if (mantissa != 0 || c != '0') {
      mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
      ++significant;
    }
    if (fraction) --scale;
  };
  for (; p < end && isDigit(*p); ++p) digit(*p, false);
  if (p < end && *p == '.')
    for (++p; p < end && isDigit(*p); ++p) digit(*p, true);
  if (!anyDigit || significant > 19) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negativeExponent = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    int exponent = 0;
    int exponentDigits = 0;
    for (; p < end && isDigit(*p) && exponentDigits < 4; ++p, ++exponentDigits) exponent = exponent * 10 + (*p - '0');
    if (exponentDigits == 0) return false;
    scale += negativeExponent ? -exponent : exponent;
  }
  if (p != end || mantissa > kExactMantissa) return false;
  // Trailing zeros of the decimals ("1.0", "2.50") need no division.
  while (scale < 0 && mantissa != 0 && mantissa % 10 == 0) {
    mantissa /= 10;
    ++scale;
  }
  double value = static_cast<double>(mantissa);
  if (mantissa != 0 && scale != 0) {
    if (scale > kLastExactPower || scale < -kLastExactPower) return false;
    value = scale > 0 ? value * kExactPowers[scale] : value / kExactPowers[-scale];
  }
  result = negative ? -value : value;
  return true;
}

} // namespace

std::optional<double> parseReal(std::string_view text) {
  text = trimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  if (shortDecimal(text, value)) return value;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
  text = trimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> parseHandle(std::string_view text) {
  text = trimBlanks(text);
  if (text.empty() || text.size() > 16) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string formatReal(double value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  if (text.find_first_of(".en") == std::string::npos) text += ".0";
  return text;
}

std::string formatHandle(std::uint64_t handle) {
  char buffer[17];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, handle, 16);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  for (char& c : text)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

} // namespace cadhost
