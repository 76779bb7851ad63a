/*
 * Keeps a table of named variables, each row pairing a value type with a reader and, where it may
 * change, a writer. Typed text passes through the lookup by name, then the parser, which checks
 * only that it fits the row's type; the row's writer checks the range. Values live in one
 * session-wide struct or in the drawing. The pick tolerance is worked out here too, since it
 * depends on PICKBOX and keeps its drawing-wide part in that same struct.
 */
#include "cadhost/editor/system_variables.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "cadhost/session/session.h"
#include "cadhost/db/database.h"
#include "cadhost/editor/geometry/picking.h"
#include "cadhost/editor/input/prompts.h"
#include "cadhost/editor/spatial/spatial_index.h"
#include "host/arx.h"

namespace cadhost {
namespace {

// Each of these three makers fills only the field that belongs to its type; formatting later picks
// the field by type, so the two must agree.
VariableValue integerValue(short v) {
  VariableValue value;
  value.type = RTSHORT;
  value.integer = v;
  return value;
}
VariableValue realValue(double v) {
  VariableValue value;
  value.type = RTREAL;
  value.real = v;
  return value;
}
VariableValue textValue(std::string v) {
  VariableValue value;
  value.type = RTSTR;
  value.text = std::move(v);
  return value;
}

VariableValue readCmdnames() { return textValue(commandNamesText()); }
VariableValue readCmdecho() { return integerValue(systemVariables().cmdecho); }
// Like the other writers, refuses a value out of range by returning false, with the old one left
// in place.
bool writeCmdecho(const VariableValue& v) {
  if (v.integer != 0 && v.integer != 1) return false;
  systemVariables().cmdecho = v.integer;
  return true;
}
VariableValue readTextsize() { return realValue(drawing().realVariable("$TEXTSIZE").value_or(2.5)); }
// A size of zero or less stops at the first test and never reaches the drawing.
bool writeTextsize(const VariableValue& v) { return v.real > 0 && drawing().setRealVariable("$TEXTSIZE", v.real); }
VariableValue readPickbox() { return realValue(systemVariables().pickbox); }
// Zero is accepted: it makes pickTolerance derive the tolerance from the drawing.
bool writePickbox(const VariableValue& v) {
  if (v.real < 0) return false;
  systemVariables().pickbox = v.real;
  return true;
}
VariableValue readSavetime() { return realValue(systemVariables().savetime); }
bool writeSavetime(const VariableValue& v) {
  if (v.real < 0 || v.real > 600) return false;
  systemVariables().savetime = v.real;
  return true;
}
VariableValue readUndolimit() { return integerValue(systemVariables().undolimit); }
bool writeUndolimit(const VariableValue& v) {
  if (v.integer < 1) return false;
  systemVariables().undolimit = v.integer;
  return true;
}
VariableValue readPlotquality() { return integerValue(systemVariables().plotquality); }
bool writePlotquality(const VariableValue& v) {
  if (v.integer != 0 && v.integer != 1) return false;
  systemVariables().plotquality = v.integer;
  return true;
}
VariableValue readDwgname() {
  const auto& path = session().drawingPath;
  return textValue(path.empty() ? "Drawing1.dxf" : path.filename().string());
}
VariableValue readDwgprefix() {
  const auto& path = session().drawingPath;
  // A drawing named without a folder ("fit.dxf") lies in the current one.
  const std::filesystem::path parent = path.parent_path().empty() ? "." : path.parent_path();
  std::error_code error;
  std::string folder = std::filesystem::absolute(parent, error).lexically_normal().string();
  // Normalising "/a/b/." gives "/a/b/" but "/a/b" stays as it is, so the slash is added only where
  // it is lacking.
  if (folder.empty() || folder.back() != '/') folder += '/';
  return textValue(folder);
}

// Names must be in capitals, because the lookup raises only the name it is given. The row with a
// null name ends the search and must stay last.
const SystemVariable kVariables[] = {
    {"CMDNAMES", RTSTR, readCmdnames, nullptr},
    {"CMDECHO", RTSHORT, readCmdecho, writeCmdecho},
    {"TEXTSIZE", RTREAL, readTextsize, writeTextsize},
    {"PICKBOX", RTREAL, readPickbox, writePickbox},
    {"SAVETIME", RTREAL, readSavetime, writeSavetime},
    {"UNDOLIMIT", RTSHORT, readUndolimit, writeUndolimit},
    {"PLOTQUALITY", RTSHORT, readPlotquality, writePlotquality},
    {"DWGNAME", RTSTR, readDwgname, nullptr},
    {"DWGPREFIX", RTSTR, readDwgprefix, nullptr},
    {nullptr, 0, nullptr, nullptr},
};

} // namespace

SessionVariables& systemVariables() {
  static SessionVariables variables;
  return variables;
}

const SystemVariable* findSystemVariable(std::string_view name) {
  const std::string upper = upperAscii(name);
  for (const SystemVariable* row = kVariables; row->name; ++row)
    if (upper == row->name) return row;
  return nullptr;
}

std::optional<VariableValue> parseVariableValue(const SystemVariable& variable, std::string_view text) {
  text = trimBlanks(text);
  VariableValue value;
  value.type = variable.type;
  if (variable.type == RTSTR) {
    value.text = std::string(text);
    return value;
  }
  if (variable.type == RTPOINT) {
    const auto point = parsePoint(text);
    if (!point) return std::nullopt;
    value.point = *point;
    return value;
  }
  if (variable.type == RTSHORT) {
    int number = 0;
    // Read as an int first, so that 40000 is refused by the limits of short instead of wrapping.
    // Text left over, as in "2.5" or "12a", is refused too.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{} || end != text.data() + text.size() || number < std::numeric_limits<short>::min() ||
        number > std::numeric_limits<short>::max())
      return std::nullopt;
    value.integer = static_cast<short>(number);
    return value;
  }
  double number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // from_chars also reads "inf" and "nan", hence the test for a finite number.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(number))
    return std::nullopt;
  value.real = number;
  return value;
}

std::string formatVariableValue(const VariableValue& value) {
  switch (value.type) {
  case RTSHORT: return std::to_string(value.integer);
  case RTREAL: return formatCoordinate(value.real);
  case RTPOINT: return formatPoint(value.point);
  default: return "\"" + value.text + "\"";
  }
}

double pickTolerance(const Point3& at) {
  SessionVariables& variables = systemVariables();
  if (variables.pickbox > 0) return variables.pickbox;
  const Database& db = drawing();
  auto& kept = variables.drawingTolerance;
  // The extents are asked for again only when the drawing's revision differs from the one kept.
  if (!kept || !(kept->revision == db.revision())) {
    const auto box = spatialIndex(db).visibleExtents();
    const double size = box ? std::hypot(box->maxX - box->minX, box->maxY - box->minY) : 0;
    // Extents of 300 by 400 have a diagonal of 500 and give 0.5; with no extents, or a single
    // point, it is 0.001.
    kept = SessionVariables::DrawingTolerance{db.revision(), size > 0 ? size / 1000.0 : 1e-3};
  }
  // Worked out at each call, since it depends on the point; only the drawing-wide limit is kept.
  return neighbourhoodTolerance(db, at, kept->tolerance);
}

} // namespace cadhost
