// Runs the module's solvers and world-file writer for the reference scripts.
//   engine_tool fit KIND   pairs "x y X Y" per line on standard input (pixel, drawing);
//                          prints origin, uVector and vVector, x and y, with %.17g
//   engine_tool tfw H ox oy ux uy vx vy PATH   writes the placement as a world file
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/world_file.h"
#include "transform/solvers.h"

namespace {

int fit(const char* kind) {
  std::vector<PointRow> image{PointRow{}}, target{PointRow{}};
  double x, y, X, Y;
  while (std::scanf("%lf %lf %lf %lf", &x, &y, &X, &Y) == 4) {
    image.push_back({x, y, 0});
    target.push_back({X, Y, 0});
  }
  const int n = static_cast<int>(image.size()) - 1;
  ImagePlacement p;
  bool solved = false;
  if (std::strcmp(kind, "helmert") == 0) solved = solveHelmert(image.data(), target.data(), &p, n);
  else if (std::strcmp(kind, "affine") == 0) solved = solveAffine(image.data(), target.data(), &p, n);
  else if (std::strcmp(kind, "scaledxy") == 0) solved = solveScaledXY(image.data(), target.data(), &p, n);
  else return 2;
  if (!solved) return 1;
  std::printf("%.17g %.17g %.17g %.17g %.17g %.17g\n", p.origin.x, p.origin.y, p.uVector.x,
              p.uVector.y, p.vVector.x, p.vVector.y);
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

} // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "fit") == 0) return fit(argv[2]);
  if (argc == 10 && std::strcmp(argv[1], "tfw") == 0) return worldFile(argv + 2);
  std::fprintf(stderr, "usage: engine_tool fit helmert|affine|scaledxy | tfw H ox oy ux uy vx vy PATH\n");
  return 2;
}
