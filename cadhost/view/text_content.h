// What a TEXT or an MTEXT reads as on the page: its codes turned into the characters they stand
// for, formatting dropped.
#pragma once

#include <string>
#include <string_view>

namespace cadhost::view {

// %%d, %%p, %%c and %%nnn as the characters they stand for; %%u, %%o and %%k (under-, over- and
// strike-through) dropped; %%% a percent sign. UTF-8 in and out.
std::string withSpecialCharacters(std::string_view text);

// Marks that plainMtext leaves for the page, which draws what they stand for: a stack is
// kStackBegins, the upper text, one of the three separators, the lower text, kStackEnds.
inline constexpr char kStackBegins = '\x01', kStackEnds = '\x02';
inline constexpr char kStackBar = '\x03';       // \Sa/b; a fraction with a bar
inline constexpr char kStackTolerance = '\x04'; // \Sa^b; one above the other, no bar
inline constexpr char kStackDiagonal = '\x05';  // \Sa#b; a fraction with a slanted stroke
inline constexpr char kColumnBreak = '\f';      // \N, the text goes on in the next column

// MTEXT's inline codes: \P a new paragraph (a line end), \~ a space that does not break, \U+XXXX the
// character of that code, the escaped \\ \{ \} as themselves, stacks and column breaks as the
// marks above; the groups that change font, height, colour, width, spacing and the like (\f...;
// \H...; \C...;) and braces dropped. The special characters above are turned too.
std::string plainMtext(std::string_view raw);

} // namespace cadhost::view
