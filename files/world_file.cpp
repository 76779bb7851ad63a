#include "files/world_file.h"

#include <cstdio>
#include <initializer_list>

#include "files/world_file_parse.h"
#include "host/identity.h"
#include "host/latin1.h"
#include "platform/windows.h"

namespace {
constexpr auto kNumberLine = latin1("%lf\n");
constexpr auto kUnreadable = latin1("TFW Datei nicht lesbar!");
} // namespace

void writeWorldFile(const TransformState& state, const char* path) {
  if (path == nullptr) return;
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) return;
  const ImagePlacement& p = state.result;
  const double H = state.pixelHeight;
  // The centre of the upper-left pixel, evaluated in this order.
  const double centreX = ((p.vVector.x * H + p.origin.x) + 0.5 * p.uVector.x) - 0.5 * p.vVector.x;
  const double centreY = ((p.vVector.y * H + p.origin.y) + 0.5 * p.uVector.y) - 0.5 * p.vVector.y;
  for (double value : {p.uVector.x, p.uVector.y, -p.vVector.x, -p.vVector.y, centreX, centreY})
    std::fprintf(file, kNumberLine, value);
  std::fclose(file);
}

void readWorldFile(TransformState& state, const char* path) {
  if (path == nullptr) return;
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) return;
  const bool parsed = parseWorldFile(file, state.pixelHeight, state.result);
  if (!parsed) MessageBoxA(nullptr, kUnreadable, kProductName, MB_OK | MB_ICONHAND);
  std::fclose(file);
}
