// LINE: lines from point to point until Enter; U takes the last segment back.
#include "cadhost/io/console.h"
#include "cadhost/session/session.h"
#include "cadhost/commands/builtin_commands.h"
#include "cadhost/commands/command_helpers.h"
#include "cadhost/db/database.h"
#include "cadhost/editor/input/input.h"
#include "cadhost/editor/input/prompts.h"
#include "host/arx.h"

namespace cadhost {
namespace {

constexpr const char* kFirstPoint = "Specify first point: ";
constexpr const char* kNextPoint = "Specify next point or [Undo]: ";

Vector3 vec(const Point3& p) { return {p.x, p.y, p.z}; }

} // namespace

// Each segment becomes an entity as soon as its end point is known, and that point is the start of
// the next. Points picked and points typed meet in the same variable, so both are drawn by the
// same steps.
void lineCommand() {
  Database& db = drawing();
  const PointAnswer first = askPoint(kFirstPoint);
  if (first.status != RTNORM) return;
  // The start is kept beside the name so that Undo can step back to it without reading the entity.
  struct Segment {
    EntityName line;
    Point3 start;
  };
  std::vector<Segment> made;
  // Said however the command ends: the lines drawn so far stay.
  const auto drawn = [&] {
    if (!made.empty()) commandEcho(countOf(made.size(), "line", "lines") + " drawn.\n");
  };
  Point3 from = first.point;
  for (;;) {
    const InputItem item = nextInput(kNextPoint, Wanted::point);
    Point3 to;
    if (item.kind == InputItem::Kind::point) {
      to = item.point;
    } else if (item.kind == InputItem::Kind::text) {
      const std::string word = upperAscii(trimBlanks(item.text));
      if (word.empty()) return drawn();
      if (word == "U" || word == "UNDO") {
        if (made.empty()) {
          print("Nothing to undo.\n");
          continue;
        }
        db.erase(made.back().line);
        // After (0,0), (5,0), (5,5), an Undo erases the second line and goes on from (5,0). The
        // start must be read before the entry is popped.
        from = made.back().start;
        made.pop_back();
        continue;
      }
      // Keywords were tried first, so what is left must be coordinates; a bad entry asks again and
      // keeps the start point.
      const auto point = parsePoint(item.text);
      if (!point) {
        print("Point or option keyword required (x,y or x,y,z).\n");
        continue;
      }
      to = *point;
    } else {
      // The lines drawn so far stay, as on a real host.
      if (item.kind == InputItem::Kind::cancelled) printCancel();
      return drawn();
    }
    // DXF groups: 0 is the entity type, 10 the start point and 11 the end point.
    const Field fields[] = {
        {0, std::string("LINE"), true},
        {10, vec(from), true},
        {11, vec(to), true},
    };
    std::string error;
    const auto line = db.makeEntity(fields, &error);
    if (!line) {
      print("The line cannot be made: " + error + "\n");
      // A failure ends the command, yet the segments made before it stay and are counted.
      return drawn();
    }
    made.push_back({*line, from});
    from = to;
  }
}

} // namespace cadhost
