/*
 * Turns a list of plot primitives into the text of one SVG page. renderSvg first has pageFor take
 * the scene's box from sceneBounds and fix the scale; the resulting Page converts drawing
 * coordinates to pixels, so it must exist before any element is written. The helpers append to one
 * string, and since SVG paints in document order, the order of the groups is the stacking order:
 * images, lines, texts, temporary vectors, then the footer. Strings from the scene go through
 * xmlEscaped, so a quote or angle bracket in a name cannot break the markup.
 */
#include <algorithm>
#include <charconv>
#include <cmath>

#include "cadhost/plot/svg_scene.h"

namespace cadhost {
namespace {

constexpr double kMargin = 40;     // pixels round the drawing
constexpr double kFooter = 70;     // pixels below it for the scale bar and the extents

// Numbers with a decimal point whatever the locale.
std::string num(double value, int decimals = 3) {
  // Infinity and NaN are not valid SVG numbers, so they become 0, as does a value too long for the
  // buffer, such as 1e70. Trailing zeros go only after a decimal point, so 12.500 becomes "12.5"
  // while "100" stays whole; -0.0001 shrinks to "-0" and ends as "0".
  if (!std::isfinite(value)) value = 0;
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return "0";
  std::string text(buffer, end);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text == "-0" ? "0" : text;
}

const char* colourOf(int aci) {
  switch (aci) {
  case 1: return "#e00000";
  case 2: return "#c8b400";
  case 3: return "#00a000";
  case 4: return "#00a0b4";
  case 5: return "#0000e0";
  case 6: return "#c000c0";
  case 8: return "#808080";
  case 9: return "#c0c0c0";
  // Every index not listed, 7 and those from 10 up among them, draws black, which shows on the
  // white page.
  default: return "#000000";
  }
}

// Maps drawing units to page pixels. For bounds 200 wide and 100 high the scale is 5, the width
// 1080 and the height 500 + 80 + 70 = 650; the top edge lands at y = 40 and the bottom edge at y =
// 540.
struct Page {
  double scale = 1; // pixels per drawing unit
  PlotBounds bounds;
  double width = 0, height = 0;

  double x(double dx) const { return kMargin + (dx - bounds.min.x) * scale; }
  double y(double dy) const { return kMargin + (bounds.max.y - dy) * scale; }
};

Page pageFor(const PlotScene& scene) {
  Page page;
  page.bounds = sceneBounds(scene).value_or(PlotBounds{{-0.5, -0.5}, {0.5, 0.5}});
  double dx = page.bounds.max.x - page.bounds.min.x;
  double dy = page.bounds.max.y - page.bounds.min.y;
  // A drawing of one point or one straight line still gets an area.
  const double span = std::max({dx, dy, 1e-9});
  if (dx < span * 1e-3) {
    page.bounds.min.x -= span * 0.05;
    page.bounds.max.x += span * 0.05;
    dx = page.bounds.max.x - page.bounds.min.x;
  }
  if (dy < span * 1e-3) {
    page.bounds.min.y -= span * 0.05;
    page.bounds.max.y += span * 0.05;
    dy = page.bounds.max.y - page.bounds.min.y;
  }
  page.scale = kPagePixels / std::max(dx, dy);
  page.width = dx * page.scale + 2 * kMargin;
  page.height = dy * page.scale + 2 * kMargin + kFooter;
  return page;
}

// The stroke width comes from the enclosing group: 1 for lines, 2 for temporary vectors.
void line(std::string& out, const Page& page, const PlotLine& l, const char* extra = "") {
  out += "<line x1=\"" + num(page.x(l.from.x)) + "\" y1=\"" + num(page.y(l.from.y)) + "\" x2=\"" +
         num(page.x(l.to.x)) + "\" y2=\"" + num(page.y(l.to.y)) + "\" stroke=\"" + colourOf(l.colour) + "\"" +
         (l.dashed ? " stroke-dasharray=\"6 3\"" : "") + extra + "/>\n";
}

void image(std::string& out, const Page& page, const PlotImage& im) {
  // Pixel (i, j) of the SVG image, j counted down from the top row, lies at drawing point
  // origin + i u + (height - j) v; the page flips y.
  const double s = page.scale;
  const PlotPoint top{im.origin.x + im.height * im.v.x, im.origin.y + im.height * im.v.y};
  // In SVG's matrix(a b c d e f), a and b are the page step for one pixel to the right, c and d
  // for one pixel down, and e and f place the top-left corner. Down in the image is -v, and the
  // page flips y again, hence the signs. Nine decimals are kept because the factors are multiplied
  // by pixel counts: an error of 0.0005 over 10000 pixels would shift the edge by 5.
  const std::string matrix = num(s * im.u.x, 9) + ' ' + num(-s * im.u.y, 9) + ' ' + num(-s * im.v.x, 9) + ' ' +
                             num(s * im.v.y, 9) + ' ' + num(page.x(top.x)) + ' ' + num(page.y(top.y));
  const PlotPoint corners[] = {
      im.origin,
      {im.origin.x + im.width * im.u.x, im.origin.y + im.width * im.u.y},
      {im.origin.x + im.width * im.u.x + im.height * im.v.x, im.origin.y + im.width * im.u.y + im.height * im.v.y},
      top,
  };
  if (im.href)
    out += "<image class=\"raster\" x=\"0\" y=\"0\" width=\"" + num(im.width) + "\" height=\"" + num(im.height) +
           "\" preserveAspectRatio=\"none\" image-rendering=\"pixelated\" transform=\"matrix(" + matrix +
           ")\" href=\"" + xmlEscaped(*im.href) + "\"/>\n";
  out += "<polygon class=\"frame\" fill=\"none\" stroke=\"#4060a0\" points=\"";
  for (const PlotPoint& c : corners) out += num(page.x(c.x)) + ',' + num(page.y(c.y)) + ' ';
  out.pop_back();
  out += "\"/>\n";
  // The corners run round the frame, so i and i + 2 are opposite ones and the two lines are its
  // diagonals.
  if (!im.href) // no raster to show: cross the frame so that it reads as an image placeholder
    for (int i = 0; i < 2; ++i)
      line(out, page, {corners[i], corners[i + 2], 8, true});
  out += "<text class=\"frame-label\" x=\"" + num(page.x(top.x)) + "\" y=\"" + num(page.y(top.y) - 4) +
         "\" font-size=\"12\" fill=\"#4060a0\">" + xmlEscaped(im.label) + "</text>\n";
}

void text(std::string& out, const Page& page, const PlotText& t) {
  const std::string x = num(page.x(t.at.x)), y = num(page.y(t.at.y));
  out += "<text x=\"" + x + "\" y=\"" + y + "\" font-size=\"" + num(std::max(t.height * page.scale, 0.1)) + "\"";
  // SVG turns clockwise for positive angles, so the counter-clockwise rotation is negated; the
  // pivot is the insertion point.
  if (t.rotation != 0) out += " transform=\"rotate(" + num(-t.rotation, 6) + ' ' + x + ' ' + y + ")\"";
  out += ">" + xmlEscaped(t.text) + "</text>\n";
}

void footer(std::string& out, const Page& page, const std::string& title) {
  const double base = page.height - kFooter + 25;
  // The bar takes at most a quarter of the drawing's width: 200 units allow 50, which at scale 5
  // is 250 pixels.
  const double bar = scaleBarLength((page.bounds.max.x - page.bounds.min.x) / 4);
  const double x0 = kMargin, x1 = kMargin + bar * page.scale;
  out += "<g class=\"scale-bar\">\n";
  out += "<rect x=\"" + num(x0) + "\" y=\"" + num(base) + "\" width=\"" + num(x1 - x0) +
         "\" height=\"6\" fill=\"#000000\"/>\n";
  out += "<text x=\"" + num(x0) + "\" y=\"" + num(base + 22) + "\" font-size=\"13\">0</text>\n";
  out += "<text x=\"" + num(x1) + "\" y=\"" + num(base + 22) + "\" font-size=\"13\" text-anchor=\"end\">" +
         num(bar, 6) + " units</text>\n";
  out += "</g>\n";
  const PlotBounds& b = page.bounds;
  out += "<text class=\"extents\" x=\"" + num(page.width - kMargin) + "\" y=\"" + num(base + 6) +
         "\" font-size=\"13\" text-anchor=\"end\">Extents: " + num(b.min.x) + ", " + num(b.min.y) + " to " +
         num(b.max.x) + ", " + num(b.max.y) + "</text>\n";
  out += "<text class=\"title\" x=\"" + num(page.width - kMargin) + "\" y=\"" + num(base + 22) +
         "\" font-size=\"13\" text-anchor=\"end\">" + xmlEscaped(title) + "</text>\n";
}

void include(std::optional<PlotBounds>& box, PlotPoint p) {
  // One infinite or NaN coordinate would spoil the scale of the whole page, so such a point is
  // left out of the box.
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  if (!box) {
    box = PlotBounds{p, p};
    return;
  }
  box->min = {std::min(box->min.x, p.x), std::min(box->min.y, p.y)};
  box->max = {std::max(box->max.x, p.x), std::max(box->max.y, p.y)};
}

} // namespace

std::optional<PlotBounds> sceneBounds(const PlotScene& scene) {
  std::optional<PlotBounds> box;
  // All four corners are needed because u and v may be rotated, which can make any corner the
  // outermost.
  for (const PlotImage& im : scene.images)
    for (const double i : {0.0, im.width})
      for (const double j : {0.0, im.height})
        include(box, {im.origin.x + i * im.u.x + j * im.v.x, im.origin.y + i * im.u.y + j * im.v.y});
  for (const auto* lines : {&scene.lines, &scene.temporary})
    for (const PlotLine& l : *lines) {
      include(box, l.from);
      include(box, l.to);
    }
  for (const PlotText& t : scene.texts) include(box, t.at);
  return box;
}

double scaleBarLength(double atMost) {
  if (!(atMost > 0) || !std::isfinite(atMost)) return 1;
  // For a limit of 37 the power is 10; 50 is too long, so the result is 20. The small tolerance
  // accepts a step that rounding has put just above the limit.
  double power = std::pow(10.0, std::floor(std::log10(atMost)));
  for (const double step : {5.0, 2.0, 1.0})
    if (step * power <= atMost * (1 + 1e-12)) return step * power;
  return power; // not reached: 1 * power <= atMost
}

std::string xmlEscaped(const std::string& utf8) {
  std::string out;
  for (const char c : utf8) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    // Bytes of multi-byte UTF-8 characters pass unchanged; without the cast they would be negative
    // where char is signed and turn into question marks.
    default:
      // XML 1.0 allows no control characters but tab and line ends.
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
        out += '?';
      else
        out += c;
    }
  }
  return out;
}

std::string renderSvg(const PlotScene& scene) {
  const Page page = pageFor(scene);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(page.width) + "\" height=\"" +
         num(page.height) + "\" viewBox=\"0 0 " + num(page.width) + ' ' + num(page.height) +
         "\" font-family=\"sans-serif\">\n";
  out += "<title>" + xmlEscaped(scene.title) + "</title>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  out += "<g class=\"images\">\n";
  for (const PlotImage& im : scene.images) image(out, page, im);
  out += "</g>\n<g class=\"lines\" stroke-width=\"1\">\n";
  for (const PlotLine& l : scene.lines) line(out, page, l);
  out += "</g>\n<g class=\"texts\" fill=\"#000000\">\n";
  for (const PlotText& t : scene.texts) text(out, page, t);
  out += "</g>\n<g class=\"temporary\" stroke-width=\"2\">\n";
  for (const PlotLine& l : scene.temporary) line(out, page, l);
  out += "</g>\n";
  footer(out, page, scene.title);
  out += "</svg>\n";
  return out;
}

} // namespace cadhost
