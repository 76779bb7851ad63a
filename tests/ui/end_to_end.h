// Runs the real cadhost with the real module on a fixture drawing, and reads back what it saved.
#pragma once

#include <string>
#include <vector>

#include "tests/support/run_cadhost.h"

namespace uitest {

struct Image {
  double x, y, ux, uy, vx, vy;
};
struct Line {
  double sx, sy, ex, ey;
};
struct Text {
  double x, y, height;
  std::string text;
};
// Model space of a saved drawing as ezdxf reads it.
struct Drawing {
  std::vector<Image> images;
  std::vector<Line> lines;
  std::vector<Text> texts;
  int auditErrors = -1;
};

class Session {
public:
  // Copies the fixture drawing (from tests/ui/fixtures) into a fresh folder.
  explicit Session(const std::string& fixture);

  // Runs cadhost on the drawing with the module loaded (from modulePath, default the built one),
  // saving to out.dxf when input ends. A recording opener stands in for the desktop's.
  testsupport::RunResult run(const std::string& script, const std::string& modulePath = "");

  Drawing saved() const;
  std::string savedBytes() const;
  std::string fixtureBytes() const;
  // Arguments of each opener call, "[arg]" each, one call a line; waits up to five seconds for
  // the expected number of calls.
  std::vector<std::string> openerCalls(std::size_t expected) const;
  std::string path(const std::string& name) const { return (folder_ / name).string(); }

private:
  testsupport::TempFolder folder_;
  std::string fixture_;
};

// Dialog lines that pick fit.dxf's image #32 and its control lines #34 to #37.
inline constexpr const char* kPickImage = "click 1011\n#32\n";
inline constexpr const char* kPickLines = "click 1012\n#34\n#35\n#36\n#37\n\n";

// Occurrences of needle in text.
int count(const std::string& text, const std::string& needle);
// The part of the transcript from the last showing of a dialog on.
std::string lastShowing(const std::string& transcript, const std::string& caption);

} // namespace uitest
