// acedGetVar and acedSetVar over the table of system variables; acad_free for the texts they
// hand out.
#include <cstdlib>
#include <cstring>
#include <limits>

#include "cadhost/io/console.h"
#include "cadhost/editor/system_variables.h"
#include "host/arx.h"

extern "C" {

// Fills the caller's node in place and leaves its rbnext alone. The type set in restype tells
// which member of resval holds the value; for a name that is not found nothing is written.
int acedGetVar(const char* name, EntityList* result) {
  using namespace cadhost;
  if (!name || !result) return RTERROR;
  const SystemVariable* variable = findSystemVariable(name);
  if (!variable) return RTERROR;
  const VariableValue value = variable->read();
  result->restype = value.type;
  switch (value.type) {
  case RTSHORT: result->resval.rint = value.integer; break;
  case RTREAL: result->resval.rreal = value.real; break;
  case RTPOINT:
    result->resval.rpoint[0] = value.point.x;
    result->resval.rpoint[1] = value.point.y;
    result->resval.rpoint[2] = value.point.z;
    break;
  default: {
    // The caller's until acad_free.
    // Characters that Latin-1 lacks go as \U+XXXX, as in entity data: a drawing folder named
    // "карты" reaches the module whole.
    const std::string text = utf8ToEscapedLatin1(value.text);
    // Taken with malloc because acad_free hands it to std::free; memory from new would not match.
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy) return RTERROR;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    result->resval.rstring = copy;
  }
  }
  return RTNORM;
}

// A variable without a write function is read-only and gives RTERROR. The variable's own type
// decides which types of value are accepted, and write is handed that type, not the caller's.
int acedSetVar(const char* name, const EntityList* value) {
  using namespace cadhost;
  if (!name || !value) return RTERROR;
  const SystemVariable* variable = findSystemVariable(name);
  if (!variable || !variable->write) return RTERROR;
  VariableValue v;
  v.type = variable->type;
  switch (variable->type) {
  case RTSHORT:
    // A long is accepted only where it fits a short, so the cast cannot change it: 32767 is set,
    // 32768 gives RTERROR. A real is refused even if it is whole.
    if (value->restype == RTSHORT) v.integer = value->resval.rint;
    else if (value->restype == RTLONG && value->resval.rlong >= std::numeric_limits<short>::min() &&
             value->resval.rlong <= std::numeric_limits<short>::max())
      v.integer = static_cast<short>(value->resval.rlong);
    else return RTERROR;
    break;
  case RTREAL:
    // Integers widen to a real: RTSHORT 2 is set as 2.0.
    if (value->restype == RTREAL) v.real = value->resval.rreal;
    else if (value->restype == RTSHORT) v.real = value->resval.rint;
    else if (value->restype == RTLONG) v.real = value->resval.rlong;
    else return RTERROR;
    break;
  case RTPOINT:
    // Both point types are read with three coordinates, so the caller sets rpoint[2] for RTPOINT
    // too.
    if (value->restype != RTPOINT && value->restype != RT3DPOINT) return RTERROR;
    v.point = {value->resval.rpoint[0], value->resval.rpoint[1], value->resval.rpoint[2]};
    break;
  // Texts come in the escaped form that acedGetVar hands out, so a value read there can be set
  // again.
  default:
    if (value->restype != RTSTR || !value->resval.rstring) return RTERROR;
    v.text = escapedLatin1ToUtf8(value->resval.rstring);
  }
  return variable->write(v) ? RTNORM : RTERROR;
}

void acad_free(void* memory) { std::free(memory); }

} // extern "C"
