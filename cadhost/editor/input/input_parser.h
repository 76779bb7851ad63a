// What a line of user input means: points, handles, command names and the words of an object
// selection. Pure functions over text; the decimal point is used whatever the locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cadhost {

struct Point3 {
  double x = 0, y = 0, z = 0;
  bool operator==(const Point3&) const = default;
};

// "x,y" or "x,y,z" (blanks around the numbers allowed); z is 0 when not given.
std::optional<Point3> parsePoint(std::string_view text);

// "#HANDLE" as typed: the handle as upper-case hexadecimal without leading zeros ("#00a" gives "A").
std::optional<std::string> parseHandleInput(std::string_view text);

// A command as typed: "_line", ".LINE", "._copy", "'redraw".
struct CommandWord {
  std::string name;         // upper case, prefixes removed
  bool transparent = false; // typed with a leading apostrophe
};
// Nothing for text that cannot be a command name (empty, blanks inside, only prefixes).
std::optional<CommandWord> parseCommandWord(std::string_view text);

// One answer at the "Select objects:" prompt.
struct SelectionInput {
  enum Kind {
    end,      // empty line: the selection is complete
    point,    // pick at p1
    byHandle, // #HANDLE
    all,      // ALL (also _X)
    last,     // L: the newest object
    previous, // P: the previous selection set
    window,   // W: objects inside p1..p2
    crossing, // C: objects inside or crossing p1..p2
    invalid,
  } kind = invalid;
  Point3 p1, p2;
  bool hasCorners = false; // W and C given with both corners on the same line
  std::string handle;
};
SelectionInput parseSelectionInput(std::string_view text);

// Blanks at both ends removed, and ASCII upper case (defined beside the DXF number readers).
std::string_view trimBlanks(std::string_view text);
std::string upperAscii(std::string_view text);

} // namespace cadhost
