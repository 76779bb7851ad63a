// The AutoCAD colour index: 1 to 9 named, 10 to 249 by hue in steps of 15 degrees with five
// brightnesses at full and half saturation, 250 to 255 greys.
#include <cmath>
#include <cstdio>

#include "cadhost/view/scene.h"

namespace cadhost::view {
namespace {

std::string hex(int r, int g, int b) {
  // Eight bytes hold the hash sign, six digits and the terminator; the masks keep each channel at
  // two digits.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", r & 255, g & 255, b & 255);
  return text;
}

} // namespace

std::string aciColour(int index) {
  static constexpr int kNamed[10][3] = {{0, 0, 0},     {255, 0, 0},   {255, 255, 0}, {0, 255, 0},     {0, 255, 255},
                                        {0, 0, 255},   {255, 0, 255}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
  static constexpr int kGreys[6] = {51, 91, 132, 173, 214, 255};
  // Anything outside 1 to 255 is drawn as 7, so row 0 of kNamed is only a filler.
  if (index <= 0 || index > 255) index = 7;
  if (index < 10) return hex(kNamed[index][0], kNamed[index][1], kNamed[index][2]);
  if (index >= 250) return hex(kGreys[index - 250], kGreys[index - 250], kGreys[index - 250]);
  static constexpr double kValue[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
  const double hue = (index / 10 - 1) * 15.0;
  // The last digit picks both: its half the brightness, its parity the saturation, so 38 and 39
  // share 0.3 but 39 is half saturated.
  const double value = kValue[(index % 10) / 2];
  const double saturation = index % 2 == 0 ? 1.0 : 0.5;
  // HSV to RGB.
  const double c = value * saturation, h = hue / 60;
  const double x = c * (1 - std::fabs(std::fmod(h, 2) - 1));
  double r = 0, g = 0, b = 0;
  if (h < 1) r = c, g = x;
  else if (h < 2) r = x, g = c;
  else if (h < 3) g = c, b = x;
  else if (h < 4) g = x, b = c;
  else if (h < 5) r = x, b = c;
  else r = c, b = x;
  // Lifts all three channels so that the largest equals value: index 31 has c 0.5, x 0.25 and m
  // 0.5, giving #ffbf80.
  const double m = value - c;
  const auto to = [m](double v) { return static_cast<int>(std::lround((v + m) * 255)); };
  return hex(to(r), to(g), to(b));
}

} // namespace cadhost::view
