// The text report of one fit, in Latin-1.
#pragma once

#include "transform/transform_state.h"

// Writes the report of state to path, replacing a file of that name. A file that cannot be opened
// is not reported.
void writeReport(const TransformState& state, const char* path);
