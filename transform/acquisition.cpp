// Picking the image and the control lines, and the start points in pixel units of the image.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <utility>

#include "host/entity_list.h"
#include "host/selection_set.h"
#include "host/latin1.h"
#include "platform/windows.h"
#include "transform/image_points.h"
#include "transform/point_tables.h"
#include "transform/transform_state.h"

namespace {

constexpr auto kBoxTitle = latin1("TARVELIN");
constexpr auto kImagePrompt = latin1("\nBild wählen:");
constexpr auto kNoData = latin1("Kein R");
constexpr auto kNotAnImage = latin1("Element (%s) ist kein Bild!");
constexpr auto kNoDefinition = latin1("Kein rI");
constexpr auto kNoFileName = latin1("Nicht verfügbar");
constexpr auto kPointsMissing = latin1("Punkte nicht gefunden");
constexpr auto kParallel = latin1("Bildvektoren U und V sind parallel!");
constexpr auto kLinesPrompt = latin1("\nWählen Sie die Transformationslinien:");
constexpr auto kTooFewLines = latin1("\nMindestens 2 Punkt erforderlich!\nAbbruch");
constexpr auto kTraceHeading = latin1("\nW-Pnts-2-Imagesys:");
constexpr auto kTracePlacement = latin1("\nU: %lf %lf V: %lf %lf B: %lf %lf");

// Pairs sit in rows 1 to count, so a table needs at least count + 1 rows; 4 pairs get 14.
constexpr int kSpareRows = 10;

void stopBox(const char* text) { MessageBoxA(nullptr, text, kBoxTitle, MB_OK | MB_ICONHAND); }

// The returned text belongs to list and lives no longer than it; a missing type gives "", so
// strcmp and %s never see null.
const char* entityType(const EntityList* list) {
  const EntityList* type = findGroup(0, list);
  return type != nullptr && type->resval.rstring != nullptr ? type->resval.rstring : "";
}

bool finitePoint(const EntityList* node) {
  return std::isfinite(node->resval.rpoint[0]) && std::isfinite(node->resval.rpoint[1]);
}

// A LINE serves as a control pair only with a finite start and end point.
bool isControlLine(const EntityList* data) {
  if (std::strcmp(entityType(data), "LINE") != 0) return false;
  const EntityList* start = findGroup(10, data);
  const EntityList* end = findGroup(11, data);
  return start != nullptr && end != nullptr && finitePoint(start) && finitePoint(end);
}

} // namespace

// Checks the picked entity completely before it changes a member, so that a false return leaves
// the image held so far, its fit and its file name in force. After a true return, imagePoints of
// pairs already held still refer to the former placement until computeImagePoints or computeFit
// runs.
bool TransformState::pickImage() {
  ads_name entity = {0, 0};
  ads_point pickPoint = {0, 0, 0};
  if (acedEntSel(kImagePrompt, entity, pickPoint) != RTNORM) return false;

  EntityListHolder picked(acdbEntGet(entity)); // ours until kept as imageData
  if (!picked) {
    stopBox(kNoData);
    return false;
  }
  if (std::strcmp(entityType(picked.get()), "IMAGE") != 0) {
    char text[512];
    std::snprintf(text, sizeof text, kNotAnImage, entityType(picked.get()));
    stopBox(text);
    return false;
  }

  // Group 340 of an IMAGE refers to its definition, a separate object with the file name in group
  // 1. A missing definition refuses the image, a missing name does not.
  const EntityList* definitionRef = findGroup(340, picked.get());
  if (definitionRef == nullptr) {
    stopBox(kNoDefinition);
    return false;
  }
  // Kept aside until the image is taken: a refused image leaves the name of the one held.
  std::string fileName = kNoFileName.c_str();
  {
    EntityListHolder definition(acdbEntGet(definitionRef->resval.rlname)); // released here
    if (!definition) {
      stopBox(kNoDefinition);
      return false;
    }
    const EntityList* name = findGroup(1, definition.get());
    if (name != nullptr && name->resval.rstring != nullptr) fileName = name->resval.rstring;
  }

  const EntityList* insertion = findGroup(10, picked.get());
  const EntityList* u = findGroup(11, picked.get());
  const EntityList* v = findGroup(12, picked.get());
  const EntityList* size = findGroup(13, picked.get());
  if (insertion == nullptr || u == nullptr || v == nullptr || size == nullptr ||
      !finitePoint(insertion) || !finitePoint(u) || !finitePoint(v) || !finitePoint(size)) {
    stopBox(kPointsMissing);
    return false;
  }
  ImagePlacement placement;
  placement.origin = {insertion->resval.rpoint[0], insertion->resval.rpoint[1], 0};
  placement.uVector = {u->resval.rpoint[0], u->resval.rpoint[1], 0};
  placement.vVector = {v->resval.rpoint[0], v->resval.rpoint[1], 0};
  // Parallel pixel vectors have no inverse: no start point could be put into pixel units. Nor
  // has a vector so short that dividing by the determinant overflows.
  if (!hasFiniteInverse(placement)) {
    stopBox(kParallel);
    return false;
  }

  pixelWidth = size->resval.rpoint[0];
  pixelHeight = size->resval.rpoint[1];
  // The former list is freed before its pointer is overwritten, and release() takes the new one
  // from the holder, which would otherwise free it on return.
  if (imageData != nullptr) acutRelRb(imageData);
  imageData = picked.release();
  source = placement;
  // Until a fit or a world file replaces it, confirming writes the image's own placement back. The
  // origin set with it also lifts the block that a refused fit puts on canApply.
  result = source;
  resultOrigin = ResultOrigin::image;
  imageFileName = std::move(fileName);
  return true;
}

bool TransformState::pickLines() {
  acutPrintf(kLinesPrompt);
  ads_name set = {0, 0};
  // A cancelled or empty selection returns here, with the former pairs and their fit untouched.
  if (acedSSGet(nullptr, nullptr, nullptr, nullptr, set) != RTNORM) return false;
  SelectionSetHolder held(set);
  std::int32_t length = 0;
  if (acedSSLength(set, &length) != RTNORM) return false;

  // A fit of the pairs dropped here must not outlive them: without pairs the image keeps its own
  // placement (or one read from a world file).
  const bool hadPairs = pairCount != 0;
  // Sets pairCount to 0, which is why hadPairs is read first. The former pairs are gone from here
  // on, even when the new selection turns out too small.
  releasePairs(*this);
  fitRefused = false;
  if (hadPairs && resultOrigin != ResultOrigin::worldFile) {
    result = source;
    resultOrigin = ResultOrigin::image;
  }
  ControlLine* first = nullptr;
  // tail points at the link to fill next, so nodes are appended in selection order without a
  // special case for the first. The order matters: the first node belongs to table row 1, and
  // showLine counts the same nodes from 0.
  ControlLine** tail = &first;
  int count = 0;
  for (std::int32_t index = 0; index < length; ++index) {
    ads_name entity = {0, 0};
    if (acedSSName(set, index, entity) != RTNORM) continue;
    EntityListHolder data(acdbEntGet(entity));
    if (!data || !isControlLine(data.get())) continue;
    auto* node = new (std::nothrow) ControlLine;
    if (node == nullptr) continue;
    node->lineData = data.release();
    *tail = node;
    tail = &node->next;
    ++count;
  }
  held.reset();

  if (count < 2) {
    acedAlert(kTooFewLines);
    // The chain is not yet in lines, so releasePairs would miss it.
    releaseLines(first);
    return false;
  }

  const int rows = count + kSpareRows;
  imagePoints = allocateTable(rows);
  sourcePoints = allocateTable(rows);
  targetPoints = allocateTable(rows);
  residuals = allocateTable(rows);
  // Set before the tables are checked, so that on short memory releasePairs finds the chain as
  // well as the tables that were allocated.
  lines = first;
  pairCount = count;
  if (imagePoints == nullptr || sourcePoints == nullptr || targetPoints == nullptr ||
      residuals == nullptr) {
    releasePairs(*this);
    return false;
  }

  // Row 0 of both tables accumulates the rows; nothing reads it.
  sourcePoints[0] = {};
  targetPoints[0] = {};
  int k = 1;
  for (ControlLine* node = lines; node != nullptr; node = node->next, ++k) {
    const EntityList* start = findGroup(10, node->lineData);
    const EntityList* end = findGroup(11, node->lineData);
    sourcePoints[k] = {start->resval.rpoint[0], start->resval.rpoint[1], 0};
    targetPoints[k] = {end->resval.rpoint[0], end->resval.rpoint[1], 0};
    for (PointTable table : {sourcePoints, targetPoints}) {
      table[0].x += table[k].x;
      table[0].y += table[k].y;
    }
  }
  return true;
}

// Works from source, the placement read from the image, not from result. With origin (10, 20), U
// (0.2, 0) and V (0, 0.2), a start point (14, 22) becomes x = 4 / 0.2 = 20 and y = 2 / 0.2 = 10.
// It needs the tables from pickLines and, from pickImage, a source that can be inverted.
bool TransformState::computeImagePoints() {
  if (imagePoints == nullptr || sourcePoints == nullptr || targetPoints == nullptr) return false;
  const PointRow& B = source.origin;
  const PointRow& U = source.uVector;
  const PointRow& V = source.vVector;
  acutPrintf(kTraceHeading);
  acutPrintf(kTracePlacement, U.x, U.y, V.x, V.y, B.x, B.y);
  mapToImage(source, sourcePoints, imagePoints, pairCount, true);
  return true;
}
