// Asking the user for a point or a text, with the host's result codes (host/arx.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cadhost/editor/input/input_parser.h"

namespace cadhost {

struct PointAnswer {
  int status = 0; // RTNORM, RTNONE (Enter), RTCAN (^C or end of input)
  Point3 point;
};
// Asks until a point, Enter or a cancel is given. With a base point the rubber band from it is
// mentioned in the transcript.
PointAnswer askPoint(std::string_view prompt, const std::optional<Point3>& base = std::nullopt);

struct TextAnswer {
  int status = 0; // RTNORM or RTCAN
  std::string text; // UTF-8
};
// Without spacesAllowed the answer ends at the first blank, as a space ends input on the
// command line.
TextAnswer askText(std::string_view prompt, bool spacesAllowed);

// Asks a j/n question (j, ja, y, yes or n, nein, no; Enter gives byDefault, no unless said)
// until it is answered. Nothing after a cancel or the end of input.
std::optional<bool> askYesNo(std::string_view prompt, bool byDefault = false);

// Shows a modal alert in the transcript and waits for Enter.
void showAlert(std::string_view utf8);

// Formats a coordinate with a decimal point whatever the locale.
std::string formatCoordinate(double value);
std::string formatPoint(const Point3& p);

} // namespace cadhost
