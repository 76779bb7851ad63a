// The state of one run of the image-transformation command: the picked image, the control lines
// and their point tables, the model, and the placement and statistics of the last fit.
#pragma once

#include <cstdint>
#include <string>

#include "host/arx.h"

// One row of a point table, and one vector of a placement. Only x and y carry data.
struct PointRow {
  double x = 0;
  double y = 0;
  double z = 0;
};

// Pixel position (x, y) lands on origin + x * uVector + y * vVector.
struct ImagePlacement {
  PointRow origin{0, 0, 0};  // IMAGE group 10, the lower-left corner
  PointRow uVector{1, 0, 0}; // IMAGE group 11, one pixel along the width
  PointRow vVector{0, 1, 0}; // IMAGE group 12, one pixel along the height
};

// A heap array of rows, zero-filled, with room for pairCount + 10 rows. Rows 1 to pairCount
// belong to the control lines in list order; row 0 is scratch.
using PointTable = PointRow*;

// One picked LINE entity. lineData is ours until acutRelRb: group 10 the start point (on the
// image), 11 the end point (the target), -1 the entity name.
struct ControlLine {
  ControlLine* next = nullptr;
  EntityList* lineData = nullptr;
};

// The number of parameters of a model is 4 + its value.
enum TransformKind : std::int32_t { kHelmert = 0, kScaledXY = 1, kParallelogram = 2 };

// What confirmation does with the control lines.
enum LineMode : std::int32_t { kFollow = 0, kDelete = 1, kUnchanged = 2 };

// Where result comes from; what confirmation may do with it follows from this.
enum class ResultOrigin { image, fit, refusedFit, worldFile };

struct TransformState {
  LineMode lineMode = kUnchanged;  // set from the dialog on confirmation
  std::int32_t labelTargets = 0;   // flag, set from the dialog on confirmation
  double sigma0 = 0;
  double sumSquares = 0;
  double sumResiduals = 0;
  ImagePlacement source;           // the picked image's placement as read from the drawing
  EntityList* imageData = nullptr; // the picked IMAGE's data list, ours until acutRelRb
  double pixelWidth = 0;
  double pixelHeight = 0;
  ImagePlacement result;           // the last fit, or a world file read after it
  std::int32_t pairCount = 0;
  std::string imageFileName;       // whole, as the image definition names the file
  ControlLine* lines = nullptr;    // nodes and their lists are ours
  PointTable imagePoints = nullptr;
  PointTable sourcePoints = nullptr;
  PointTable targetPoints = nullptr;
  PointTable residuals = nullptr;
  TransformKind kind = kHelmert;
  // A refused fit leaves result at the image's own placement, and nothing is to be applied
  // until a fit succeeds or a world file is read.
  ResultOrigin resultOrigin = ResultOrigin::image;
  // The last fit was refused: the residuals and statistics describe no fit.
  bool fitRefused = false;

  TransformState();  // initialise
  ~TransformState(); // release
  TransformState(const TransformState&) = delete;
  TransformState& operator=(const TransformState&) = delete;

  // Acquisition.
  bool pickImage();
  bool pickLines();
  bool computeImagePoints();

  // Fit and application.
  bool computeFit();
  // The residuals of the pairs under placement, with their sum and sum of squares; false when
  // a sum is not finite.
  bool sumResidualsOf(const ImagePlacement& placement);
  // Confirmation may move the image: there is an image, and result is no refused fit.
  bool canApply() const;
  void showLine(int index);
  // True when the host took the new placement; a refusal is said in a message box.
  bool applyToImage();
  void followLines();
  void deleteLines();
  void labelTargetPoints();
};
