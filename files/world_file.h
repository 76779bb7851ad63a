// The six-line world file (.tfw) holding an image's placement, read and written as text.
#pragma once

#include "transform/transform_state.h"

// Writes state.result, converted with state.pixelHeight. A null path or a file that cannot be
// opened does nothing.
void writeWorldFile(const TransformState& state, const char* path);

// Replaces the x and y members of state.result from the file. A file that cannot be parsed is
// reported with a message box and leaves the state unchanged; a null path or a file that cannot
// be opened does nothing.
void readWorldFile(TransformState& state, const char* path);
