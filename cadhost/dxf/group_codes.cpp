/*
 * Two tables, both worked out at compile time, answer by index what type a group code's value has
 * and how the code is written. Gaps between the ranges in kRanges come out as nullopt from
 * valueTypeOf. The point-code rules at the end are plain comparisons that use neither table.
 */
#include "cadhost/dxf/group_codes.h"

#include <cstdint>

namespace cadhost {

namespace {

struct CodeRange {
  int first, last;
  ValueType type;
};

constexpr CodeRange kRanges[] = {
    {0, 9, ValueType::text},          {10, 59, ValueType::real},
    {60, 79, ValueType::int16},       {90, 99, ValueType::int32},
    {100, 102, ValueType::text},      {105, 105, ValueType::text},
    {110, 149, ValueType::real},      {160, 169, ValueType::int64},
    {170, 179, ValueType::int16},     {210, 239, ValueType::real},
    {270, 289, ValueType::int16},     {290, 299, ValueType::boolean},
    {300, 309, ValueType::text},      {310, 319, ValueType::binary},
    {320, 369, ValueType::handleRef}, {370, 389, ValueType::int16},
    {390, 399, ValueType::handleRef}, {400, 409, ValueType::int16},
    {410, 419, ValueType::text},      {420, 429, ValueType::int32},
    {430, 439, ValueType::text},      {440, 459, ValueType::int32},
    {460, 469, ValueType::real},      {470, 479, ValueType::text},
    {480, 481, ValueType::handleRef}, {999, 999, ValueType::text},
    {1000, 1003, ValueType::text},    {1004, 1004, ValueType::binary},
    {1005, 1009, ValueType::text},    {1010, 1059, ValueType::real},
    {1060, 1070, ValueType::int16},   {1071, 1071, ValueType::int32},
};

// Sizes both tables. A range in kRanges that went past it would index outside types and stop the
// compile; reader.cpp keeps the same limit as kMaxGroupCode.
constexpr int kLastCode = 1071;
// Must differ from every ValueType number, as the lookup takes it for a gap such as 80 to 89.
constexpr std::uint8_t kNoType = 0xFF;

// Every code's type by index, read once per tag on loading.
struct TypeTable {
  std::uint8_t types[kLastCode + 1];
  constexpr TypeTable() : types() {
    for (auto& t : types) t = kNoType;
    for (const CodeRange& range : kRanges)
      for (int code = range.first; code <= range.last; ++code) types[code] = static_cast<std::uint8_t>(range.type);
  }
};

constexpr TypeTable kTypes;

struct CodeTexts {
  char text[kLastCode + 1][4] = {};
  std::uint8_t size[kLastCode + 1] = {};
  constexpr CodeTexts() {
    for (int code = 0; code <= kLastCode; ++code) {
      char digits[4] = {};
      int n = 0;
      // Digits come out lowest first; the n == 0 test gives code 0 its one digit.
      for (int rest = code; n == 0 || rest > 0; rest /= 10) digits[n++] = static_cast<char>('0' + rest % 10);
      // Pads to three characters: 0 becomes "  0", 70 becomes " 70", and 1071 fills all four
      // characters with no terminator, hence size.
      const int pad = n < 3 ? 3 - n : 0;
      for (int i = 0; i < pad; ++i) text[code][i] = ' ';
      for (int i = 0; i < n; ++i) text[code][pad + i] = digits[n - 1 - i];
      size[code] = static_cast<std::uint8_t>(pad + n);
    }
  }
};

constexpr CodeTexts kCodeTexts;

} // namespace

std::optional<ValueType> valueTypeOf(int code) {
  if (code < 0 || code > kLastCode || kTypes.types[code] == kNoType) return std::nullopt;
  return static_cast<ValueType>(kTypes.types[code]);
}

std::string_view groupCodeText(int code) {
  if (code < 0 || code > kLastCode) return {};
  return {kCodeTexts.text[code], kCodeTexts.size[code]};
}

bool isPointCode(int code) {
  return (code >= 10 && code <= 18) || (code >= 110 && code <= 112) || code == 210 ||
         (code >= 1010 && code <= 1013);
}

// 10 gives 30 and 210 gives 230. The 0 for other codes is itself a group code, so test for it
// before using the result.
int pointZCode(int code) {
  // 38 is the elevation, not the z of 18.
  return isPointCode(code) && code != 18 ? code + 20 : 0;
}

} // namespace cadhost
