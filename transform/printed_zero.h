// Numbers about to be printed with a fixed count of decimals: a value that rounds to zero is
// printed without a sign, "0.000" rather than "-0.000".
#pragma once

#include <cmath>
#include <cstdio>

// value, or an unsigned 0 when "%.*f" with decimals would show only zeros.
inline double unsignedIfZero(double value, int decimals) {
  if (!(std::fabs(value) < 1) || !std::signbit(value)) return value;
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.*f", decimals, value);
  for (const char* c = digits; *c != '\0'; ++c)
    if (*c >= '1' && *c <= '9') return value;
  return 0.0;
}
