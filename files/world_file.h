// The six-line world file holding an image's placement, read and written as text.
#pragma once

#include "transform/transform_state.h"

// Writes state.result, converted with state.pixelHeight, ten decimals a number, replacing the
// file as a whole. A failure is reported with a message box naming the file and the reason, and
// leaves an existing file as it was. A null path does nothing. True when the file was written.
bool writeWorldFile(const TransformState& state, const char* path);

// Replaces the x and y members of state.result from the file. A file that cannot be read or
// parsed is reported with a message box and leaves the state unchanged; a null path does
// nothing. True when a placement was read.
bool readWorldFile(TransformState& state, const char* path);
