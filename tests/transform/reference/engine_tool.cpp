// Runs the module's solvers and world-file writer for the reference scripts.
//   engine_tool fit KIND   pairs "x y X Y" per line on standard input (pixel, drawing), fitted
//                          as the dialog fits them (on an image placed at the identity); prints
//                          origin, uVector and vVector, x and y, and s0, with %.17g
//   engine_tool tfw H ox oy ux uy vx vy PATH   writes the placement as a world file
//   engine_tool readtfw H PATH   reads a world file; prints origin, uVector and vVector, x and y,
//                                with %.17g, or fails
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "files/world_file.h"
#include "transform/point_tables.h"
#include "transform/transform_state.h"

namespace {

int fit(const char* kind) {
  std::vector<PointRow> starts, targets;
  double x, y, X, Y;
  while (std::scanf("%lf %lf %lf %lf", &x, &y, &X, &Y) == 4) {
    starts.push_back({x, y, 0});
    targets.push_back({X, Y, 0});
  }
  TransformState state;
  if (std::strcmp(kind, "helmert") == 0) state.kind = kHelmert;
  else if (std::strcmp(kind, "scaledxy") == 0) state.kind = kScaledXY;
  else if (std::strcmp(kind, "affine") == 0) state.kind = kParallelogram;
  else return 2;
  // The tables as pickLines leaves them: rows from 1, room for ten more.
  const int n = static_cast<int>(starts.size());
  state.pairCount = n;
  for (PointTable* table : {&state.imagePoints, &state.sourcePoints, &state.targetPoints, &state.residuals})
    *table = allocateTable(n + 10);
  for (int k = 1; k <= n; ++k) {
    state.sourcePoints[k] = starts[k - 1];
    state.targetPoints[k] = targets[k - 1];
  }
  if (!state.computeFit()) return 1;
  const ImagePlacement& p = state.result;
  std::printf("%.17g %.17g %.17g %.17g %.17g %.17g %.17g\n", p.origin.x, p.origin.y, p.uVector.x,
              p.uVector.y, p.vVector.x, p.vVector.y, state.sigma0);
  return 0;
}

int worldFile(char** argv) {
  TransformState state;
  state.pixelHeight = std::atof(argv[0]);
  state.result.origin = {std::atof(argv[1]), std::atof(argv[2]), 0};
  state.result.uVector = {std::atof(argv[3]), std::atof(argv[4]), 0};
  state.result.vVector = {std::atof(argv[5]), std::atof(argv[6]), 0};
  writeWorldFile(state, argv[7]);
  return 0;
}

int readWorld(char** argv) {
  TransformState state;
  state.pixelHeight = std::atof(argv[0]);
  if (!readWorldFile(state, argv[1])) return 1;
  const ImagePlacement& p = state.result;
  std::printf("%.17g %.17g %.17g %.17g %.17g %.17g\n", p.origin.x, p.origin.y, p.uVector.x, p.uVector.y,
              p.vVector.x, p.vVector.y);
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "fit") == 0) return fit(argv[2]);
  if (argc == 10 && std::strcmp(argv[1], "tfw") == 0) return worldFile(argv + 2);
  if (argc == 4 && std::strcmp(argv[1], "readtfw") == 0) return readWorld(argv + 2);
  std::fprintf(stderr, "usage: engine_tool fit helmert|affine|scaledxy | tfw H ox oy ux uy vx vy PATH | readtfw H PATH\n");
  return 2;
}
