// The system variables the host keeps: one table of {name, type, read, write}. acedGetVar,
// acedSetVar and SETVAR walk it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cadhost/db/database.h"
#include "cadhost/editor/input/input_parser.h"

namespace cadhost {

// Variables of the session (not stored in the drawing).
struct SessionVariables {
  short cmdecho = 1;
  double pickbox = 0; // 0: a thousandth of the drawing's extents
  double savetime = 10; // minutes between recovery copies of a changed drawing (fractions too); 0: none
  short undolimit = 50; // commands that U can take back
  short plotquality = 0; // PLOT's rasters: 0 downsampled to a few thousand pixels a side, 1 every pixel
  // That thousandth, kept until the drawing changes: the extents need every object's shape.
  struct DrawingTolerance {
    Database::Revision revision;
    double tolerance = 0;
  };
  std::optional<DrawingTolerance> drawingTolerance;
};
SessionVariables& systemVariables();

struct VariableValue {
  short type = 0; // RTSHORT, RTREAL, RTSTR or RTPOINT (host/arx.h)
  short integer = 0;
  double real = 0;
  std::string text; // UTF-8
  Point3 point;
};

struct SystemVariable {
  const char* name;
  short type;
  VariableValue (*read)();
  bool (*write)(const VariableValue&); // null: read-only
};

// The row with this name (letter case ignored), or null.
const SystemVariable* findSystemVariable(std::string_view name);

// Reads a value of the variable's type from typed text ("1", "2.5", "x,y"); nothing if it does not fit.
std::optional<VariableValue> parseVariableValue(const SystemVariable& variable, std::string_view text);
std::string formatVariableValue(const VariableValue& value);

// The pick tolerance at a point in drawing units: PICKBOX, or when it is 0 one from what lies
// around the point (neighbourhoodTolerance), at most a thousandth of the extents.
double pickTolerance(const Point3& at);

} // namespace cadhost
