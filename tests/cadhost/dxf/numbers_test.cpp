// Reals as DXF writes them read back to the very double a correctly rounded reader (strtod) gives.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "cadhost/dxf/numbers.h"

namespace {

// Compares cadhost::parseReal with strtod, bit for bit, on chosen hard cases and on a long run of
// random numbers printed in several shapes. Both kinds of test go through this helper, which fails
// if the text is refused. A separate table covers the edges of the accepted syntax, where strtod
// is no guide because it also takes inf, nan and hexadecimal.
void expectAsStrtod(const std::string& text) {
  SCOPED_TRACE(text);
  const std::optional<double> read = cadhost::parseReal(text);
  ASSERT_TRUE(read.has_value());
  const double expected = std::strtod(text.c_str(), nullptr);
  // Comparing bits tells -0.0 from 0.0, which == would call equal.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(expected));
}

TEST(ParseReal, HardCasesAsStrtod) {
  // 9007199254740993 is 2^53 + 1, halfway between two doubles, and must round to the even one,
  // 9007199254740992.
  const char* cases[] = {
      "0", "-0", "0.0", "-0.0", "0e5", "-0e-400", "1", "-1", "0.1", "0.2", "0.3", "-12.5", "1.5E+20", "1e22",
      "1e23", "9007199254740992", "9007199254740993", "9007199254740995", "18014398509481985",
      "4503599627370496.5", "4503599627370497.5", "9999999999999999999", "99999999999999999999",
      "1.7976931348623157e308", "2.2250738585072014e-308", "4.9406564584124654e-324",
      "0.000000000000000000001", "1e-22", "1e-23", "123456789012345678e-22", "1234567890123456789e-5",
      "3.14159265358979323846", "2.718281828459045", "0.30000000000000004", "8.41e21", "5e-20",
      "7.2057594037927933e16", "0.1e1", ".5", "-.5", "5.", "00000000000000000000000000012.5",
      "0.00000000000000000000000000012", "1.0000000000000002", "1.00000000000000011102230246251565",
      "6.02214076E+23", "-1.5e-7", "1E0", "1e+0", "1e-0", "123456.789e3", "9.5367431640625e-7"};
  for (const char* c : cases) expectAsStrtod(c);
}

TEST(ParseReal, RandomValuesAsStrtod) {
  // The fixed seed makes a failure repeat on the next run.
  std::mt19937_64 random(20261218);
  std::uniform_int_distribution<std::uint64_t> bits;
  std::uniform_int_distribution<int> digits(1, 17);
  std::uniform_int_distribution<std::int64_t> integer(-99999999999, 99999999999);
  std::uniform_int_distribution<int> places(0, 12);
  char text[64];
  for (int i = 0; i < 200000; ++i) {
    double value = std::bit_cast<double>(bits(random));
    if (!std::isfinite(value)) continue;
    if (i % 4 == 0) value = static_cast<double>(integer(random)) / 1000.0; // coordinates of a drawing
    std::snprintf(text, sizeof text, "%.*g", digits(random), value);
    // Fewer digits can round up past the largest double: 1.797e308 printed with one digit is
    // 2e+308, which strtod reads as infinity and parseReal refuses.
    if (std::isfinite(std::strtod(text, nullptr))) expectAsStrtod(text); // rounding may overflow
    // The shape a drawing's coordinates mostly have: a fixed number of decimals.
    const std::int64_t whole = integer(random);
    // The decimals are zero-padded to at least the drawn width: 12345678 with width 8 gives
    // 12345.00345678. The text need not equal whole / 1000, as both readers get the same text.
    std::snprintf(text, sizeof text, "%lld.%0*lld", static_cast<long long>(whole / 1000), places(random),
                  static_cast<long long>(std::llabs(whole % 1000000)));
    expectAsStrtod(text);
    // An ASSERT in the helper leaves only the helper, so without this the loop would go on and
    // could report thousands of failures.
    if (HasFailure()) return;
  }
}

TEST(ParseReal, AcceptsWhatDxfWritesAndNothingElse) {
  const struct {
    const char* text;
    // Empty means that the text must be refused; 1e400 is refused too, not read as infinity.
    std::optional<double> value;
  } cases[] = {
      {" 2.0 ", 2.0},  {"\t-3\r", -3.0}, {"+4.5", 4.5}, {"1e5", 1e5},      {"", std::nullopt},
      {"  ", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt}, {"1e", std::nullopt},
      {"1e+", std::nullopt}, {"1.2.3", std::nullopt}, {"1,5", std::nullopt}, {"0x10", std::nullopt},
      {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e400", std::nullopt}, {"++1", std::nullopt},
      {"1 2", std::nullopt}, {"12a", std::nullopt}, {"1e99999", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cadhost::parseReal(c.text), c.value);
  }
}

} // namespace
