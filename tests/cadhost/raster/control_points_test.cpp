// QGIS's control-point files read and written, and QGIS's pixel positions on an IMAGE.
#include "cadhost/commands/control_points.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cadhost {
namespace {

TEST(PointsFile, ReadsWhatQgisWrites) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<ControlPoint> points;
    // The whole message, without a file name; null where the file must be accepted.
    const char* error;
  };
  const Case cases[] = {
      {"QGIS 3 with CRS and residuals",
       "#CRS: PROJCRS[\"ETRS89 / UTM zone 32N\",BASEGEOGCRS[\"ETRS89\"]]\r\n"
       "mapX,mapY,sourceX,sourceY,enable,dX,dY,residual\r\n"
       "512345.25,5401234.5,10.5,-20.25,1,0.1,-0.2,0.22\r\n"
       "512445.25,5401134.5,210.5,-220.25,0,0,0,0\r\n",
       {{512345.25, 5401234.5, 10.5, -20.25, true}, {512445.25, 5401134.5, 210.5, -220.25, false}},
       nullptr},
      {"older QGIS: pixelX and pixelY, no enable column", "mapX,mapY,pixelX,pixelY\n1,2,3,-4\n",
       {{1, 2, 3, -4, true}}, nullptr},
      {"columns in another order, blanks, blank lines", "enable, pixelY, pixelX, mapY, mapX\n\n 1 , -4 , 3 , 2 , 1 \n",
       {{1, 2, 3, -4, true}}, nullptr},
      {"exponents and signs", "mapX,mapY,sourceX,sourceY,enable\n1e3,+2.5E-1,-0,-1e-1,1\n",
       {{1000, 0.25, 0, -0.1, true}}, nullptr},
      {"no header", "1,2,3,-4,1\n", {}, "line 1: the header must name mapX, mapY, sourceX (or pixelX) and sourceY (or pixelY)"},
      {"empty", "", {}, "no header line (mapX,mapY,sourceX,sourceY,enable)"},
      {"a short row", "mapX,mapY,sourceX,sourceY,enable\n1,2,3,-4,1\n5,6,7\n", {},
       "line 3: four numbers expected (mapX, mapY, source x and y): 5,6,7"},
      {"a word for a number", "#CRS:\nmapX,mapY,sourceX,sourceY,enable\n1,2,x,-4,1\n", {},
       "line 3: four numbers expected (mapX, mapY, source x and y): 1,2,x,-4,1"},
      {"enable neither 0 nor 1", "mapX,mapY,sourceX,sourceY,enable\n1,2,3,-4,yes\n", {},
       "line 2: enable must be 0 or 1: 1,2,3,-4,yes"},
      {"a decimal comma splits the row", "mapX,mapY,sourceX,sourceY,enable\n1,5,2,3,-4,1\n", {},
       "line 2: enable must be 0 or 1: 1,5,2,3,-4,1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PointsFile file = parsePointsFile(c.text);
    EXPECT_EQ(file.error, c.error ? c.error : "");
    // Must hold before the loop indexes both lists; for a refused file both are empty.
    ASSERT_EQ(file.points.size(), c.points.size());
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      const ControlPoint &got = file.points[i], &want = c.points[i];
      // Exact comparison is meant: the text must give the same double as the literal in the table.
      // Since -0 equals 0, the sign of zero is not checked.
      EXPECT_EQ(got.mapX, want.mapX);
      EXPECT_EQ(got.mapY, want.mapY);
      EXPECT_EQ(got.pixelX, want.pixelX);
      EXPECT_EQ(got.pixelY, want.pixelY);
      EXPECT_EQ(got.enabled, want.enabled);
    }
  }
}

// Values that a short decimal form would lose: one third has no finite binary or decimal form, and
// nextafter gives 1.0000000000000002, which 15 digits would round to 1. Reading back the same
// doubles takes up to 17 significant digits.
TEST(PointsFile, WrittenPointsReadBackExactly) {
  const std::vector<ControlPoint> points{{512345.123456789, 5401234.987654321, 0.1, -1.0 / 3, true},
                                         {-1e-300, 1e300, 12345.5, -0.0, false},
                                         {std::nextafter(1.0, 2.0), 3, 4, -5, true}};
  const std::string text = formatPointsFile(points);
  EXPECT_TRUE(text.starts_with("mapX,mapY,sourceX,sourceY,enable\n")) << text;
  const PointsFile back = parsePointsFile(text);
  ASSERT_EQ(back.error, "");
  ASSERT_EQ(back.points.size(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(back.points[i].mapX, points[i].mapX);
    EXPECT_EQ(back.points[i].mapY, points[i].mapY);
    EXPECT_EQ(back.points[i].pixelX, points[i].pixelX);
    EXPECT_EQ(back.points[i].pixelY, points[i].pixelY);
    EXPECT_EQ(back.points[i].enabled, points[i].enabled);
  }
}

// QGIS counts from the top-left corner of the raster, y upwards; the IMAGE is placed by its
// lower-left corner. Corners land on corners, on a rotated and sheared image too, and back.
TEST(ImagePixels, QgisPositionsLandOnTheImage) {
  // Insertion point, the drawing vectors U and V of one pixel step along and up the image, then 40
  // by 20 pixels. U and V are not perpendicular, and z must come through as 5.
  const ImagePlacement image{{100, 200, 5}, {0.4, 0.3, 0}, {-0.25, 0.5, 0}, 40, 20};
  struct Case {
    double pixelX, pixelY;
    Vector3 expected;
  };
  // The position is insertion + x*U + (height + y)*V. For the centre (20, -10) that is 20*U = (8,
  // 6) and 10*V = (-2.5, 5), together (105.5, 211).
  const Case cases[] = {
      {0, 0, {100 - 20 * 0.25, 200 + 20 * 0.5, 5}}, // top-left
      {0, -20, {100, 200, 5}},                       // bottom-left: the insertion
      {40, -20, {116, 212, 5}},                      // bottom-right
      {20, -10, {100 + 8 - 2.5, 200 + 6 + 5, 5}},    // centre
  };
  for (const Case& c : cases) {
    const Vector3 p = drawingPosition(image, c.pixelX, c.pixelY);
    EXPECT_NEAR(p.x, c.expected.x, 1e-12);
    EXPECT_NEAR(p.y, c.expected.y, 1e-12);
    EXPECT_NEAR(p.z, c.expected.z, 1e-12);
    // The way back has to solve for both pixel coordinates, so it returns an optional that is
    // checked before use.
    const auto back = pixelPosition(image, p);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->first, c.pixelX, 1e-12);
    EXPECT_NEAR(back->second, c.pixelY, 1e-12);
  }
  // U = (1, 1) and V = (2, 2) are parallel: the determinant 1*2 - 1*2 is zero and there is no
  // single answer, even for a point on their common line.
  EXPECT_FALSE(pixelPosition({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, 4, 4}, {1, 1, 0}));
}

} // namespace
} // namespace cadhost
