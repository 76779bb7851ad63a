// What a TEXT or an MTEXT reads as on the page: its codes turned into the characters they stand
// for, formatting dropped.
#pragma once

#include <string>
#include <string_view>

namespace cadhost::view {

// %%d, %%p, %%c and %%nnn as the characters they stand for; %%u, %%o and %%k (under-, over- and
// strike-through) dropped; %%% a percent sign. UTF-8 in and out.
std::string withSpecialCharacters(std::string_view text);

// MTEXT's inline codes: \P a new paragraph (a line end), \~ a space that does not break, \U+XXXX the
// character of that code, stacked fractions as a/b, the escaped \\ \{ \} as themselves; the groups
// that change font, height, colour, width, spacing and the like (\f...; \H...; \C...;) and braces
// dropped. The special characters above are turned too.
std::string plainMtext(std::string_view raw);

} // namespace cadhost::view
