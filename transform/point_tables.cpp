/*
 * Manages the memory of the control pairs: the tables come from calloc and go through free, the
 * chain nodes are deleted along with their host lists.
 */
#include "transform/point_tables.h"

#include <cstdlib>
#include <initializer_list>

PointTable allocateTable(int rows) {
  if (rows <= 0) return nullptr;
  return static_cast<PointTable>(std::calloc(static_cast<std::size_t>(rows), sizeof(PointRow)));
}

void freeTable(PointTable table) { std::free(table); }

void releaseLines(ControlLine* lines) {
  while (lines != nullptr) {
    // Read before the delete, which ends the node's life.
    ControlLine* next = lines->next;
    if (lines->lineData != nullptr) acutRelRb(lines->lineData);
    delete lines;
    lines = next;
  }
}

void freeTables(TransformState& state) {
  for (PointTable* table :
       {&state.imagePoints, &state.sourcePoints, &state.targetPoints, &state.residuals}) {
    freeTable(*table);
    *table = nullptr;
  }
}

// Leaves null pointers and a zero count, so a second call does nothing.
void releasePairs(TransformState& state) {
  freeTables(state);
  releaseLines(state.lines);
  state.lines = nullptr;
  state.pairCount = 0;
}
