// Allocation and release of the control lines and the four point tables of a state.
#pragma once

#include "transform/transform_state.h"

// A zero-filled table with room for rows rows, or null when memory is short; freed with
// freeTable.
PointTable allocateTable(int rows);
void freeTable(PointTable table);

// Frees the four tables of state.
void freeTables(TransformState& state);
// Releases every control line with its list and the four tables; pairCount becomes 0.
void releasePairs(TransformState& state);
// Releases a chain of nodes with their lists.
void releaseLines(ControlLine* lines);
