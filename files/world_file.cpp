#include "files/world_file.h"

#include <cmath>
#include <cstdio>

#include "host/identity.h"
#include "host/latin1.h"
#include "platform/windows.h"

namespace {

constexpr auto kNumberLine = latin1("%lf\n");
constexpr auto kUnreadable = latin1("TFW Datei nicht lesbar!");
constexpr int kLineBuffer = 256;
constexpr int kNumbers = 6;

// Reads the leading number of the next line into value; false without a line or a number.
bool readNumber(std::FILE* file, double& value) {
  char line[kLineBuffer];
  if (std::fgets(line, sizeof line, file) == nullptr) return false;
  // "nan" and "inf" parse, but belong to no placement.
  return std::sscanf(line, "%lg", &value) == 1 && std::isfinite(value);
}

} // namespace

void writeWorldFile(const TransformState& state, const char* path) {
  if (path == nullptr) return;
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) return;
  const ImagePlacement& p = state.result;
  const double H = state.pixelHeight;
  std::fprintf(file, kNumberLine, p.uVector.x);
  std::fprintf(file, kNumberLine, p.uVector.y);
  std::fprintf(file, kNumberLine, -p.vVector.x);
  std::fprintf(file, kNumberLine, -p.vVector.y);
  std::fprintf(file, kNumberLine, ((p.vVector.x * H + p.origin.x) + 0.5 * p.uVector.x) - 0.5 * p.vVector.x);
  std::fprintf(file, kNumberLine, ((p.vVector.y * H + p.origin.y) + 0.5 * p.uVector.y) - 0.5 * p.vVector.y);
  std::fclose(file);
}

void readWorldFile(TransformState& state, const char* path) {
  if (path == nullptr) return;
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) return;
  double L[kNumbers];
  for (double& value : L) {
    if (!readNumber(file, value)) {
      MessageBoxA(nullptr, kUnreadable, kProductName, MB_OK | MB_ICONHAND);
      std::fclose(file);
      return;
    }
  }
  std::fclose(file);

  const double H = state.pixelHeight;
  ImagePlacement read = state.result;
  read.uVector.x = L[0];
  read.uVector.y = L[1];
  read.vVector.x = -L[2];
  read.vVector.y = -L[3];
  read.origin.x = (((-H) * read.vVector.x + L[4]) - 0.5 * L[0]) + 0.5 * read.vVector.x;
  read.origin.y = (((-H) * read.vVector.y + L[5]) - 0.5 * L[1]) + 0.5 * read.vVector.y;
  // Finite numbers can still overflow on the way to the insertion point.
  if (!std::isfinite(read.origin.x) || !std::isfinite(read.origin.y)) {
    MessageBoxA(nullptr, kUnreadable, kProductName, MB_OK | MB_ICONHAND);
    return;
  }
  state.result = read;
}
