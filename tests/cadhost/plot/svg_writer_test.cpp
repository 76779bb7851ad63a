/*
 * Renders small PlotScenes with renderSvg and judges the SVG by searching its text, without an XML
 * parser. attribute cuts a value out of a tag and numbersIn turns it into doubles, so geometry is
 * compared as numbers, escaping and markup as strings. The locale test changes process-wide state
 * and puts it back before its checks.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <regex>

#include "cadhost/plot/svg_scene.h"

namespace cadhost {
namespace {

// The pattern knows no exponent: 1e-05 would come out as 1 and -5, so callers check the count
// before they index.
std::vector<double> numbersIn(const std::string& text) {
  std::vector<double> values;
  const std::regex number(R"(-?[0-9]+(\.[0-9]+)?)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
    values.push_back(std::stod(it->str()));
  return values;
}

// Takes the first matching tag that has the attribute; empty if there is none. [^>]* keeps the
// match inside one tag, and the blank before the name keeps href from matching xlink:href.
std::string attribute(const std::string& svg, const std::string& element, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(svg, m, std::regex("<" + element + "[^>]* " + name + "=\"([^\"]*)\""))) return {};
  return m[1];
}

// A sheared, rotated image: where the SVG's image transform puts the image's corners must be the
// corners of its frame, and the top-left pixel corner of the SVG image is the drawing's
// insertion point plus height times V.
TEST(SvgWriter, ImageCornersLandOnTheFrame) {
  PlotScene scene;
  scene.images.push_back({{100, 50}, {0.9, 0.2}, {-0.1, 1.1}, 40, 20, "scan.png", "data:image/png;base64,AAAA"});
  scene.lines.push_back({{90, 40}, {160, 100}, 1, false});
  scene.temporary.push_back({{90, 40}, {200, 40}, 1, true}); // widens the page: the frame moves with it
  const std::string svg = renderSvg(scene);
  // The page spans x = 90 to 200; those 110 units become 1000 pixels after a left margin of 40,
  // hence 40 and 1040.
  EXPECT_NE(svg.find("<g class=\"temporary\" stroke-width=\"2\">\n<line x1=\"40\" y1=\""), std::string::npos);
  EXPECT_NE(svg.find("x2=\"1040\""), std::string::npos) << "the temporary vector spans the page";

  const auto m = numbersIn(attribute(svg, "image", "transform"));
  ASSERT_EQ(m.size(), 6u) << svg;
  const auto frame = numbersIn(attribute(svg, "polygon", "points"));
  ASSERT_EQ(frame.size(), 8u);
  // Frame corners in the drawing order: lower-left, lower-right, upper-right, upper-left.
  const double image[4][2] = {{0, 20}, {40, 20}, {40, 0}, {0, 0}};
  // An SVG matrix (a b c d e f) maps (i, j) to (a*i + c*j + e, b*i + d*j + f); j counts down from
  // the top row.
  for (int k = 0; k < 4; ++k) {
    const double i = image[k][0], j = image[k][1];
    EXPECT_NEAR(m[0] * i + m[2] * j + m[4], frame[2 * k], 2e-3) << "corner " << k;
    EXPECT_NEAR(m[1] * i + m[3] * j + m[5], frame[2 * k + 1], 2e-3) << "corner " << k;
  }
  // Drawing y grows up, page y down: the upper-left corner is above the lower-left one.
  EXPECT_LT(frame[7], frame[1]);
  EXPECT_EQ(attribute(svg, "image", "href"), "data:image/png;base64,AAAA");
}

TEST(SvgWriter, ImageWithoutRasterShowsFrameAndName) {
  PlotScene scene;
  scene.images.push_back({{0, 0}, {1, 0}, {0, 1}, 10, 5, "missing <scan>.tif", std::nullopt});
  const std::string svg = renderSvg(scene);
  EXPECT_EQ(svg.find("<image"), std::string::npos);
  EXPECT_NE(svg.find("<polygon class=\"frame\""), std::string::npos);
  EXPECT_NE(svg.find(">missing &lt;scan&gt;.tif</text>"), std::string::npos);
}

TEST(SvgWriter, TextsAreEscapedAndRotatedCounterClockwise) {
  PlotScene scene;
  scene.title = "a&b.dxf";
  // XML 1.0 does not allow the character 0x01, so a question mark is expected. The literal is
  // split because \x9fe would be one hex escape.
  scene.texts.push_back({{0, 0}, 2.5, 30, "0.012 \"R\" <5> & \x01 Gr\xc3\xbc\xc3\x9f" "e"});
  scene.lines.push_back({{0, 0}, {10, 10}, 7, false});
  const std::string svg = renderSvg(scene);
  EXPECT_NE(svg.find(">0.012 &quot;R&quot; &lt;5&gt; &amp; ? Gr\xc3\xbc\xc3\x9f" "e</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<title>a&amp;b.dxf</title>"), std::string::npos);
  // Positive SVG angles turn clockwise on the page, so 30 degrees becomes -30. The blank keeps
  // -300 from matching.
  EXPECT_NE(attribute(svg, "text", "transform").find("rotate(-30 "), std::string::npos);
  EXPECT_EQ(attribute(svg, "text", "font-size"), "250"); // 2.5 units at 100 pixels per unit
}

TEST(SvgWriter, NumbersKeepADecimalPointInAnyLocale) {
  // Copied, because a later setlocale call may overwrite the returned text.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
  PlotScene scene;
  scene.lines.push_back({{0.25, 0.5}, {3.75, 1.125}, 7, false});
  const std::string svg = renderSvg(scene);
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(svg.find("=\"40,"), std::string::npos);
  EXPECT_FALSE(std::regex_search(svg, std::regex(R"([0-9],[0-9]+")")));
  EXPECT_NE(attribute(svg, "line", "x1"), "");
}

TEST(SvgWriter, DegenerateScenesStillGetAPage) {
  PlotScene empty;
  PlotScene point;
  point.lines.push_back({{5, 5}, {5, 5}, 7, false});
  PlotScene vertical;
  vertical.lines.push_back({{0, 0}, {0, 1e6}, 7, false});
  // No extent, a zero extent both ways, and a zero width beside a huge height: scaling must not
  // divide by them.
  for (const PlotScene* scene : {&empty, &point, &vertical}) {
    const std::string svg = renderSvg(*scene);
    const auto size = numbersIn(attribute(svg, "svg", "viewBox"));
    ASSERT_EQ(size.size(), 4u);
    EXPECT_GT(size[2], 0);
    EXPECT_GT(size[3], 0);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
  }
}

TEST(SvgWriter, ScaleBarIsOneTwoOrFiveTimesAPowerOfTen) {
  const struct {
    double atMost, expected;
  } cases[] = {{1, 1}, {1.9, 1}, {2, 2}, {4.99, 2}, {5, 5}, {9.9, 5}, {10, 10}, {0.3, 0.2}, {2500, 2000}, {0, 1}};
  // The largest step not above the limit is wanted: 4.99 gives 2, 5 gives 5. Zero has no such step
  // and gives 1.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(scaleBarLength(c.atMost), c.expected) << c.atMost;
}

} // namespace
} // namespace cadhost
