// Writes one world file or report of a fit with many pairs, for a test that stops the write
// part way: write_one world|report FILE. Exit status 0 if it was written.
#include <cstring>

#include "fake_drawing.h"
#include "files/report.h"
#include "files/world_file.h"
#include "transform/point_tables.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  TransformState state;
  const int count = 500;
  state.pairCount = count;
  for (PointTable* table : {&state.imagePoints, &state.sourcePoints, &state.targetPoints, &state.residuals})
    *table = allocateTable(count + 10);
  for (int k = 1; k <= count; ++k) {
    state.sourcePoints[k] = {10.0 * k, 20.0 * k, 0};
    state.targetPoints[k] = {4512345.0 + k, 5623456.0 + k, 0};
  }
  const bool world = std::strcmp(argv[1], "world") == 0;
  return (world ? writeWorldFile(state, argv[2]) : writeReport(state, argv[2])) ? 0 : 1;
}
