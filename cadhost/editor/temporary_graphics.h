// Temporary vectors drawn by acedGrDraw: shown in the transcript and kept until a redraw, so a
// plot of the screen can draw them.
#pragma once

#include <vector>

#include "cadhost/editor/input/input_parser.h"

namespace cadhost {

struct TemporaryVector {
  Point3 from, to;
  int colour = 0;
  bool highlighted = false;
};

void drawTemporaryVector(const TemporaryVector& vector);
const std::vector<TemporaryVector>& temporaryVectors();
// A redraw: the temporary vectors go.
void clearTemporaryVectors();

} // namespace cadhost
