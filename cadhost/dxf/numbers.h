// Numbers as DXF writes them: blanks around them allowed, a decimal point whatever the locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cadhost {

std::string_view trimBlanks(std::string_view text);
// ASCII upper case.
std::string upperAscii(std::string_view text);

// A finite double ("1", "-0.5", "1.5E+20", " 2.0 "); nullopt for anything else.
std::optional<double> parseReal(std::string_view text);
// A decimal integer with an optional sign.
std::optional<std::int64_t> parseInteger(std::string_view text);
// A handle: 1 to 16 hexadecimal digits.
std::optional<std::uint64_t> parseHandle(std::string_view text);

// The shortest text that reads back as exactly this double, with a decimal point ("1.0", "0.1",
// "1e+300").
std::string formatReal(double value);
// Upper-case hexadecimal without leading zeros.
std::string formatHandle(std::uint64_t handle);

} // namespace cadhost
