// A plot as a list of primitives in drawing units, and its SVG text. The page keeps the
// drawing's proportions; the drawing's y axis points up, the page's down.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cadhost {

struct PlotPoint {
  double x = 0, y = 0;
};

struct PlotLine {
  PlotPoint from, to;
  int colour = 7; // AutoCAD colour index; 0 and 256 (by block, by layer) and 7 draw black
  bool dashed = false;
};

struct PlotText {
  PlotPoint at;
  double height = 1;
  double rotation = 0; // degrees, counter-clockwise
  std::string text;    // UTF-8
};

struct PlotImage {
  PlotPoint origin;    // lower-left corner
  PlotPoint u, v;      // one pixel along the bottom edge, one pixel up the left edge
  double width = 0;    // pixels
  double height = 0;
  std::string label;   // the file name, written at the frame
  std::optional<std::string> href; // a data: URI or a file address; none: frame and name only
};

struct PlotScene {
  std::string title;
  std::vector<PlotImage> images; // drawn in this order, under everything else
  std::vector<PlotLine> lines;
  std::vector<PlotText> texts;
  std::vector<PlotLine> temporary; // the acedGrDraw vectors, drawn last
};

struct PlotBounds {
  PlotPoint min, max;
};

// The box around everything the scene draws (the image frames, line ends, text insertion
// points); nullopt for an empty scene.
std::optional<PlotBounds> sceneBounds(const PlotScene& scene);

// The page: the drawing's extents (a unit square round the origin for an empty scene) fitted
// into kPagePixels on its longer side, with the title, a scale bar and the extents written below.
inline constexpr double kPagePixels = 1000;
std::string renderSvg(const PlotScene& scene);

// A scale bar of 1, 2 or 5 times a power of ten, the largest not longer than at most.
double scaleBarLength(double atMost);

// Text for XML content and attribute values.
std::string xmlEscaped(const std::string& utf8);

} // namespace cadhost
