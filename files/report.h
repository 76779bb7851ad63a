// The text report of one fit, in Latin-1.
#pragma once

#include "transform/transform_state.h"

// Writes the report of state to path, replacing a file of that name as a whole. A failure is
// reported with a message box naming the file and the reason, and leaves an existing file as
// it was. A null path does nothing. True when the file was written.
bool writeReport(const TransformState& state, const char* path);
