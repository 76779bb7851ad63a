// Confirmation: the fitted placement into the IMAGE, the control lines followed or erased, the
// targets labelled with their residuals.
#include <cmath>
#include <cstdio>

#include "host/entity_list.h"
#include "host/identity.h"
#include "host/latin1.h"
#include "platform/windows.h"
#include "transform/placement.h"
#include "transform/transform_state.h"

namespace {

constexpr auto kInvalidResult =
    latin1("Ungültiges Transformationsergebnis!\nBild nicht geändert.");
// The host refuses to change an image on a locked layer, or one erased meanwhile.
constexpr auto kImageNotChanged =
    latin1("Das Bild konnte nicht geändert werden, vielleicht liegt es auf einem gesperrten Layer.\n"
           "Linien und Ziele bleiben unverändert.");
// Left-aligned and padded to 12 characters: 5 becomes "5.00" followed by eight blanks.
constexpr auto kLabelFormat = latin1("%-12.2lf");

// A -0.0 from the arithmetic is written as 0: the drawing would otherwise carry "-0.0".
double unsignedZero(double value) { return value == 0 ? 0.0 : value; }

void setXY(EntityList* node, const PointRow& value) {
  node->resval.rpoint[0] = unsignedZero(value.x);
  node->resval.rpoint[1] = unsignedZero(value.y);
}

} // namespace

bool TransformState::applyToImage() {
  if (!canApply()) return false;
  if (!isFinitePlacement(result)) {
    MessageBoxA(nullptr, kInvalidResult, kProductName, MB_OK | MB_ICONHAND);
    return false;
  }
  EntityList* insertion = findGroup(10, imageData);
  EntityList* u = findGroup(11, imageData);
  EntityList* v = findGroup(12, imageData);
  // pickImage kept the list only with all three groups.
  if (insertion == nullptr || u == nullptr || v == nullptr) return false;
  setXY(insertion, result.origin);
  setXY(u, result.uVector);
  setXY(v, result.vVector);
  if (acdbEntMod(imageData) == RTNORM) return true;
  MessageBoxA(nullptr, kImageNotChanged, kProductName, MB_OK | MB_ICONHAND);
  return false;
}

// Moves each start point to where its pixel lies under result and leaves the end point alone, so
// the line then spans the residual. With origin (100, 200), U (2, 0) and V (0, 2), image point
// (10, 20) moves to (120, 240). The point tables keep their values.
void TransformState::followLines() {
  // A placement that cannot be applied moves nothing either.
  if (imagePoints == nullptr || !isFinitePlacement(result) || resultOrigin == ResultOrigin::refusedFit) return;
  int k = 1;
  // A skipped node still advances k, which keeps nodes and rows in step.
  for (ControlLine* node = lines; node != nullptr && k <= pairCount; node = node->next, ++k) {
    if (node->lineData == nullptr) continue;
    EntityList* start = findGroup(10, node->lineData);
    if (start == nullptr) continue;
    const PointRow moved = mapToDrawing(result, imagePoints[k].x, imagePoints[k].y);
    setXY(start, moved);
    start->resval.rpoint[2] = 0;
    acdbEntMod(node->lineData);
  }
}

// Erases the entities from the drawing but keeps the chain and its tables in memory.
void TransformState::deleteLines() {
  if (!isFinitePlacement(result) || resultOrigin == ResultOrigin::refusedFit) return;
  for (ControlLine* node = lines; node != nullptr; node = node->next) {
    if (node->lineData == nullptr) continue;
    const EntityList* name = findGroup(-1, node->lineData);
    if (name != nullptr) acdbEntDel(name->resval.rlname);
  }
}

void TransformState::labelTargetPoints() {
  // The residuals of a refused fit belong to no fit.
  if (residuals == nullptr || targetPoints == nullptr || !isFinitePlacement(result) || fitRefused) return;
  EntityList textSize{};
  // The labels take the drawing's current text height; if it can't be read, none are made.
  if (acedGetVar("TEXTSIZE", &textSize) != RTNORM) return;
  const double height = textSize.resval.rreal;
  int k = 1;
  for (ControlLine* node = lines; node != nullptr && k <= pairCount; node = node->next, ++k) {
    char text[64];
    // The label shows the length of the residual: (3, 4) gives 5.
    std::snprintf(text, sizeof text, kLabelFormat, std::hypot(residuals[k].x, residuals[k].y));
    ads_point at = {targetPoints[k].x, targetPoints[k].y, 0};
    // A plain 0 ends the argument list, so the entity type has to be introduced by RTDXF0 instead
    // of group code 0.
    EntityList* label = acutBuildList(RTDXF0, "TEXT", 10, at, 40, height, 1, text, 0);
    if (label == nullptr) continue;
    acdbEntMake(label);
    acutRelRb(label);
  }
}
