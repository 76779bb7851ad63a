/*
 * Appends each vector to a single list shared by the whole program and reports it on the console
 * as a line of its own. The list grows until it is cleared; readers get a reference to it, not a
 * copy.
 */
#include "cadhost/editor/temporary_graphics.h"

#include <string>

#include "cadhost/io/console.h"
#include "cadhost/editor/input/prompts.h"

namespace cadhost {
namespace {

std::vector<TemporaryVector>& vectors() {
  static std::vector<TemporaryVector> list;
  return list;
}

} // namespace

void drawTemporaryVector(const TemporaryVector& vector) {
  vectors().push_back(vector);
  if (outputMidLine()) print("\n");
  print("[temporary vector " + formatPoint(vector.from) + " to " + formatPoint(vector.to) +
        ", colour " + std::to_string(vector.colour) + (vector.highlighted ? ", highlighted" : "") +
        "]\n");
}

const std::vector<TemporaryVector>& temporaryVectors() { return vectors(); }

void clearTemporaryVectors() { vectors().clear(); }

} // namespace cadhost
