// Reals and points of tags read the way the decoded fields read them (parseReal, 0 where it reads
// none), with the usual plain decimal ("-12.345") read in place: the boxes of a large drawing read
// millions of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cadhost/db/database.h"
#include "cadhost/dxf/numbers.h"

namespace cadhost {

inline double tagReal(const Tag& tag) {
  // Powers of ten that a double holds exactly: digits below 2^53 divided by one of them round
  // as the whole decimal does.
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const std::string_view text = tag.value();
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  std::uint64_t digits = 0;
  int count = 0, decimals = 0;
  for (; p < end && static_cast<unsigned>(*p - '0') < 10; ++p, ++count)
    digits = digits * 10 + static_cast<unsigned>(*p - '0');
  if (p < end && *p == '.')
    for (++p; p < end && static_cast<unsigned>(*p - '0') < 10; ++p, ++count, ++decimals)
      digits = digits * 10 + static_cast<unsigned>(*p - '0');
  if (p != end || count == 0 || count > 19 || digits > (std::uint64_t{1} << 53) || decimals > 22)
    return parseReal(text).value_or(0);
  const double value = static_cast<double>(digits) / kPowers[decimals];
  return negative ? -value : value;
}

// A point from its x, y (and z) tags in a row, as pointOfTags reads it.
inline Vector3 tagPoint(const Tag* t, std::size_t count) {
  return {tagReal(t[0]), tagReal(t[1]), count == 3 ? tagReal(t[2]) : 0};
}

} // namespace cadhost
