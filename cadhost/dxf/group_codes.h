// What the value of each DXF group code is.
#pragma once

#include <optional>
#include <string_view>

namespace cadhost {

enum class ValueType { text, real, int16, int32, int64, boolean, handleRef, binary };

// The type of a group code's value; nullopt for a code that no DXF has.
std::optional<ValueType> valueTypeOf(int code);

// The text of a group code as an ASCII file writes it ("  0", " 10", "330"); empty for a code
// that no DXF has.
std::string_view groupCodeText(int code);

// True for codes whose x is followed by y (code + 10) and maybe z (code + 20) as one point.
bool isPointCode(int code);
// The z code of a point code, or 0 where the point has x and y only.
int pointZCode(int code);

} // namespace cadhost
