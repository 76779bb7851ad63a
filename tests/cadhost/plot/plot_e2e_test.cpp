// PLOT in the real cadhost program: what the SVG holds, and how a browser shows it.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include <sys/stat.h>

#include "tests/cadhost/plot/browser.h"
#include "tests/support/rgb_tiff.h"
#include "tests/support/run_cadhost.h"

namespace {

using testsupport::readFile;
using testsupport::runCadhost;
using testsupport::TempFolder;

// Upper half red, lower half blue.
std::vector<unsigned char> twoColours(int width, int height) {
  // Rows run from the top, three bytes a pixel. With 48 rows, 0 to 23 are red and 24 to 47 blue,
  // so a picture shown upside down can be told from an upright one.
  std::vector<unsigned char> rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool top = y < height / 2;
      rgb.insert(rgb.end(), {static_cast<unsigned char>(top ? 255 : 0), 0, static_cast<unsigned char>(top ? 0 : 255)});
    }
  return rgb;
}

// The last argument of stbi_write_png is the length of a row in bytes, three for each pixel
// without padding.
void writePng(const std::filesystem::path& file, int width, int height) {
  stbi_write_png(file.c_str(), width, height, 3, twoColours(width, height).data(), width * 3);
}

void writeTiff(const std::filesystem::path& file, int width, int height) {
  testsupport::writeRgbTiff(file, width, height, twoColours(width, height), static_cast<std::uint32_t>(height));
}

// Picks out signed decimals whatever stands between them: "0 0 150.5,-2" gives four values.
// Exponents are not read as such, so the text must use plain decimal notation.
std::vector<double> numbersIn(const std::string& text) {
  std::vector<double> values;
  const std::regex number(R"(-?[0-9]+(\.[0-9]+)?)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
    values.push_back(std::stod(it->str()));
  return values;
}

// Returns the first capture group, so the pattern needs one. Without a match the result is empty,
// numbersIn then gives no values, and the size checks in the callers report it.
std::string firstMatch(const std::string& text, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(text, m, std::regex(pattern)) ? std::string(m[1]) : std::string();
}

TEST(Plot, DrawsModelSpaceWithImagesLinesAndTexts) {
  TempFolder folder;
  std::filesystem::copy_file(testsupport::sourceDir() / "tests/fixtures/r2018.dxf", folder / "in.dxf");
  // This is the only raster beside the drawing, so the images counted as shown have to draw from
  // it.
  writePng(folder / "plan.png", 64, 48); // map.tif stays missing
  // The empty line after PLOT accepts the offered file name, which is the drawing's name with
  // .svg.
  const auto run = runCadhost(folder.path(), {"in.dxf"}, "PLOT\n\n");
  ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_NE(run.transcript.find("Plot written to in.svg: 3 images (2 shown), "), std::string::npos) << run.transcript;
  const std::string svg = readFile(folder / "in.svg");
  ASSERT_FALSE(svg.empty());

  // Excluding ">" keeps each match within one tag, and the pattern stops before the encoded data,
  // so the match stays short.
  const std::regex shown("<image [^>]*href=\"data:image/png;base64,");
  EXPECT_EQ(std::distance(std::sregex_iterator(svg.begin(), svg.end(), shown), std::sregex_iterator()), 2);
  EXPECT_NE(svg.find(">map.tif</text>"), std::string::npos);
  EXPECT_NE(svg.find(">plan.png</text>"), std::string::npos);
  EXPECT_NE(svg.find("</text>"), std::string::npos);
  EXPECT_EQ(svg.find("Blatt 1"), std::string::npos) << "paper space is not plotted";
  EXPECT_NE(svg.find("<g class=\"scale-bar\">"), std::string::npos);
  EXPECT_NE(svg.find("Extents: "), std::string::npos);
  // The fixture's lines lie on the layers "Lines" (colour 1) and "Locked" (colour 2), by layer.
  EXPECT_NE(svg.find("<line x1=\"") , std::string::npos);
  EXPECT_NE(svg.find("stroke=\"#e00000\"/>"), std::string::npos);
  EXPECT_NE(svg.find("stroke=\"#c8b400\"/>"), std::string::npos);
}

// A plot made while the module shows a control line (a transparent PLOT at its prompt) draws
// that temporary vector; after the redraw it is gone.
TEST(Plot, DrawsTheTemporaryVectorsOfTheScreen) {
  TempFolder folder;
  const std::filesystem::path examples = testsupport::sourceDir() / "examples";
  for (const char* file : {"scan.dxf", "scan.tif"}) std::filesystem::copy_file(examples / file, folder / file);
  const auto run = runCadhost(folder.path(), {"scan.dxf", "--load", testsupport::tarvelinArx(), "--registry", "r.reg"},
                              "tarv\nb\n#33\nl\nALL\n\ndblclick 1005 0\n'plot\nshown.svg\n\n{esc}\nplot\nafter.svg\n");
  ASSERT_EQ(run.status, 0) << run.transcript;
  const std::string shown = readFile(folder / "shown.svg");
  const std::size_t group = shown.find("<g class=\"temporary\"");
  ASSERT_NE(group, std::string::npos);
  // Cuts the group out up to its closing tag, so that lines belonging to the drawing itself are
  // not counted.
  const std::string vectors = shown.substr(group, shown.find("</g>", group) - group);
  const std::regex line("<line ");
  EXPECT_EQ(std::distance(std::sregex_iterator(vectors.begin(), vectors.end(), line), std::sregex_iterator()), 1)
      << vectors;
  EXPECT_NE(vectors.find("stroke=\"#e00000\" stroke-dasharray"), std::string::npos) << vectors;
  const std::string after = readFile(folder / "after.svg");
  // The group is written even when it holds nothing, so an empty group, not a missing one, shows
  // that the vector is gone.
  EXPECT_NE(after.find("<g class=\"temporary\" stroke-width=\"2\">\n</g>"), std::string::npos);
}

TEST(Plot, WritesOnlySvgFiles) {
  TempFolder folder;
  std::filesystem::copy_file(testsupport::sourceDir() / "tests/fixtures/r2018.dxf", folder / "in.dxf");
  // Kept to prove at the end that answering PLOT with the drawing's own name left its bytes alone.
  const std::string drawing = readFile(folder / "in.dxf");
  // A plot through a symbolic link replaces what the link names, and the link stays; a FIFO is
  // never opened (a writer would wait for a reader for ever).
  ASSERT_EQ(::mkfifo((folder / "pipe.svg").c_str(), 0644), 0);
  std::filesystem::create_directory(folder / "plots");
  std::ofstream(folder / "plots/old.svg") << "old";
  std::filesystem::create_symlink("plots/old.svg", folder / "link.svg");
  // Six plots in one run. in.dxf becomes in.dxf.svg and named becomes named.svg, while UPPER.SVG
  // already counts as an SVG name. The missing folder and the FIFO fail without stopping the plots
  // after them, and make the exit status 1.
  const auto run = runCadhost(folder.path(), {"in.dxf"},
                              "PLOT\nin.dxf\nPLOT\nno/such/folder/x.svg\nPLOT\nnamed\nPLOT\nUPPER.SVG\nPLOT\nlink.svg\nPLOT\npipe.svg\n");
  EXPECT_EQ(run.status, 1) << "two plots could not be written";
  EXPECT_NE(run.errors.find("cadhost: no/such/folder/x.svg: the plot cannot be written: "), std::string::npos)
      << run.errors;
  EXPECT_EQ(readFile(folder / "in.dxf"), drawing) << "the drawing was overwritten";
  EXPECT_NE(run.transcript.find("Plot written to in.dxf.svg"), std::string::npos) << run.transcript;
  EXPECT_NE(run.transcript.find("The plot cannot be written to no/such/folder/x.svg: "), std::string::npos)
      << run.transcript;
  EXPECT_TRUE(std::filesystem::exists(folder / "named.svg"));
  EXPECT_TRUE(std::filesystem::exists(folder / "UPPER.SVG"));
  EXPECT_NE(run.transcript.find("The plot cannot be written to pipe.svg: it is a FIFO"), std::string::npos)
      << run.transcript;
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.svg"));
  EXPECT_NE(readFile(folder / "plots/old.svg").find("<svg"), std::string::npos);
  // The one entry is old.svg itself, which now holds the new plot.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "plots"), {}), 1) << "a temporary file is left";
}

// Each digit adds six bits, and a byte is taken out as soon as eight are held. For "TWFu" the
// count goes 6, 12 to 4, 10 to 2, 8 to 0, which yields the three bytes of "Man".
std::string base64Decoded(const std::string& text) {
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // strchr also finds the terminator of digits, so a zero byte would pass as digit 64 without
    // the test of c.
    const char* at = c ? std::strchr(digits, c) : nullptr;
    if (!at) continue; // padding
    bits = bits << 6 | static_cast<unsigned>(at - digits);
    // count -= 8 gives both the shift and the number of bits left for the next byte. Bits already
    // used stay above them and are masked off by 0xFF.
    if ((count += 6) >= 8) out += static_cast<char>(bits >> (count -= 8) & 0xFF);
  }
  return out;
}

// rgb stays empty when a plot has no raster or it cannot be decoded, so check its size before
// indexing.
struct Decoded {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

// The first <image> of a plot without its href (std::regex recurses over a long href), and
// the href's text.
std::pair<std::string, std::string> imageTag(const std::string& svg) {
  const std::size_t at = svg.find("<image "), end = svg.find('>', at);
  if (at == std::string::npos || end == std::string::npos) return {};
  std::string tag = svg.substr(at, end + 1 - at);
  // The searched text is 7 characters long, so the value starts at href + 7. If it is not found,
  // that sum wraps round to a small index, which does no harm because href is tested before either
  // result is used.
  const std::size_t href = tag.find(" href=\""), close = tag.find('"', href + 7);
  if (href == std::string::npos || close == std::string::npos) return {tag, ""};
  // Copied out before erase removes the attribute from the tag. What remains can be compared
  // between two plots whose embedded data differ.
  std::string value = tag.substr(href + 7, close - href - 7);
  return {tag.erase(href, close + 1 - href), value};
}

// The first embedded raster of a plot, its bytes and its pixels.
std::pair<std::string, Decoded> embeddedRaster(const std::string& svg) {
  const std::string href = imageTag(svg).second;
  // The marker is 8 characters long, and the media type before it is ignored, since stb_image
  // recognises the format from the bytes.
  const std::size_t comma = href.find(";base64,");
  const std::string bytes = comma == std::string::npos ? "" : base64Decoded(href.substr(comma + 8));
  Decoded d;
  int bands = 0;
  unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &d.width, &d.height, &bands, 3);
  // pixels is null when decoding fails, also for empty input; stbi_image_free accepts null.
  if (pixels) d.rgb.assign(pixels, pixels + 3 * static_cast<std::size_t>(d.width) * d.height);
  stbi_image_free(pixels);
  return {bytes, d};
}

// A raster larger than the overview is plotted downsampled, over the same rectangle; with
// PLOTQUALITY 1 every pixel of the file is embedded, a PNG as its own bytes.
TEST(Plot, EmbedsALargeRasterDownsampledUnlessFullQualityIsAsked) {
  for (const char* name : {"large.tif", "large.png"}) {
    SCOPED_TRACE(name);
    TempFolder folder;
    if (std::string(name).ends_with(".png"))
      writePng(folder / name, 2200, 1200);
    else
      writeTiff(folder / name, 2200, 1200);
    // Both plots come from the same run and drawing, with only PLOTQUALITY changed between them,
    // so any difference in the SVG is due to that setting.
    const std::string script = std::string("IMAGEATTACH\n") + name +
                               "\n10,10\n2\n25\nPLOT\nsmall.svg\nSETVAR\nPLOTQUALITY\n1\nPLOT\nfull.svg\n";
    const auto run = runCadhost(folder.path(), {}, script);
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    const std::string small = readFile(folder / "small.svg"), full = readFile(folder / "full.svg");
    ASSERT_FALSE(imageTag(small).first.empty()) << small.substr(0, 2000);
    // Compares the tags without their data: position and size must not depend on how many pixels
    // are embedded.
    EXPECT_EQ(imageTag(small).first, imageTag(full).first);

    const auto [smallBytes, shrunk] = embeddedRaster(small);
    // Half of 2200 x 1200 in each direction.
    EXPECT_EQ(shrunk.width, 1100);
    EXPECT_EQ(shrunk.height, 600);
    ASSERT_EQ(shrunk.rgb.size(), 1100u * 600 * 3);
    // The colours meet at row 300 of 600. Rows 290 and 310 keep ten pixels away from it, because
    // downsampling may blend the two colours along the border.
    for (const auto& [x, y, red] : {std::tuple{10, 10, true}, {1090, 290, true}, {10, 310, false}, {1090, 590, false}}) {
      // Rows are 1100 pixels long, so the point 10,310 starts at byte 3 * (310 * 1100 + 10) =
      // 1023030.
      const unsigned char* p = &shrunk.rgb[3 * (static_cast<std::size_t>(y) * 1100 + x)];
      EXPECT_EQ(p[0], red ? 255 : 0) << x << "," << y;
      EXPECT_EQ(p[2], red ? 0 : 255) << x << "," << y;
    }
    const auto [fullBytes, whole] = embeddedRaster(full);
    EXPECT_EQ(whole.width, 2200);
    EXPECT_EQ(whole.height, 1200);
    EXPECT_TRUE(whole.rgb == twoColours(2200, 1200));
    if (std::string(name).ends_with(".png")) {
      // Compared as a bool, since EXPECT_EQ would print both binary strings on a mismatch.
      EXPECT_TRUE(fullBytes == readFile(folder / name));
    }
  }
}

// The browser shows the attached raster inside its frame, the right way up, in either format,
// and a large one downsampled.
TEST(PlotInBrowser, ImageLandsInsideItsFrame) {
  const auto chromium = plotcheck::findChromium();
  if (!chromium) GTEST_SKIP() << "chromium is not on PATH";
  for (const auto& [name, width, height] : {std::tuple{"scan.png", 60, 40}, {"scan.tif", 60, 40}, {"large.tif", 2200, 1200}}) {
    SCOPED_TRACE(name);
    TempFolder folder;
    if (std::string(name).ends_with(".png"))
      writePng(folder / name, width, height);
    else
      writeTiff(folder / name, width, height);
    const std::string script = std::string("IMAGEATTACH\n") + name + "\n10,10\n2\n25\nLINE\n0,0\n150,120\n\nPLOT\nplot.svg\n";
    const auto run = runCadhost(folder.path(), {}, script);
    ASSERT_EQ(run.status, 0) << run.transcript;
    const std::string svg = readFile(folder / "plot.svg");
    // A viewBox holds the left edge, the top edge, the width and the height. The last two, rounded
    // up, become the browser's window size, because the checks below take one SVG unit as one
    // screen pixel.
    const auto size = numbersIn(firstMatch(svg, "viewBox=\"([^\"]*)\""));
    ASSERT_EQ(size.size(), 4u);
    // Four corners with x and y each make eight numbers.
    const auto frame = numbersIn(firstMatch(svg, "<polygon class=\"frame\"[^>]* points=\"([^\"]*)\""));
    ASSERT_EQ(frame.size(), 8u) << svg.substr(0, 2000);

    std::string error;
    const auto shot = plotcheck::screenshot(*chromium, folder / "plot.svg", static_cast<int>(std::ceil(size[2])),
                                            static_cast<int>(std::ceil(size[3])), folder.path(), error);
    ASSERT_TRUE(shot) << error;

    // Frame corners: lower-left, lower-right, upper-right, upper-left (page pixels).
    struct P {
      double x, y;
    };
    const P c[4] = {{frame[0], frame[1]}, {frame[2], frame[3]}, {frame[4], frame[5]}, {frame[6], frame[7]}};
    // Position in the frame's own coordinates: s along the bottom edge, t up the left edge, 0..1.
    const auto local = [&](double x, double y) {
      // Solves offset = s * a + t * b by Cramer's rule, with a the bottom edge and b the left
      // edge, so it holds for a turned frame too. With a = (100, 0) and b = (0, -50), the offset
      // (50, -25) has det -5000 and gives s = 0.5 and t = 0.5. The edges must not be parallel, or
      // det is 0.
      const double ax = c[1].x - c[0].x, ay = c[1].y - c[0].y, bx = c[3].x - c[0].x, by = c[3].y - c[0].y;
      const double det = ax * by - ay * bx;
      const double dx = x - c[0].x, dy = y - c[0].y;
      return P{(dx * by - dy * bx) / det, (ax * dy - ay * dx) / det};
    };
    // Turns pixels into frame units: an edge 200 pixels long gives a margin of 0.01, which is used
    // for both s and t.
    const double edge = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y);
    const double margin = 2.0 / edge; // two pixels, in frame units
    long painted = 0, red = 0, blue = 0, outside = 0, inner = 0, innerColoured = 0;
    double redT = 0, blueT = 0;
    for (int y = 0; y < shot->height; ++y)
      for (int x = 0; x < shot->width; ++x) {
        const unsigned char* p = shot->at(x, y);
        // A pixel counts as painted when any channel is clearly below white.
        if (p[0] < 240 || p[1] < 240 || p[2] < 240) ++painted;
        // The limits leave room for slight changes of colour when the browser scales the raster,
        // but leave out pixels blended with the white page or with the other colour.
        const bool isRed = p[0] > 200 && p[1] < 60 && p[2] < 60;
        const bool isBlue = p[2] > 200 && p[0] < 60 && p[1] < 60;
        // Half a pixel is added to measure at the pixel's centre.
        const P q = local(x + 0.5, y + 0.5);
        // This area is the frame grown by the margin, while the inner area below is the frame
        // shrunk by it. Pixels on the frame's edge, where colours blend, therefore count neither
        // as stray nor as unfilled.
        const bool inside = q.x > -margin && q.x < 1 + margin && q.y > -margin && q.y < 1 + margin;
        if ((isRed || isBlue) && !inside) ++outside;
        if (isRed) ++red, redT += q.y;
        if (isBlue) ++blue, blueT += q.y;
        if (q.x > margin && q.x < 1 - margin && q.y > margin && q.y < 1 - margin) {
          ++inner;
          innerColoured += isRed || isBlue;
        }
      }
    // At least about one pixel in a hundred must differ from white.
    EXPECT_GT(painted, shot->width * shot->height / 100) << "the screenshot is blank";
    EXPECT_EQ(outside, 0) << "raster pixels outside the frame";
    ASSERT_GT(inner, 0);
    // The remaining 5 percent allows for blended pixels, such as those where red meets blue.
    EXPECT_GT(innerColoured, inner * 95 / 100) << "the frame is not filled by the raster";
    // Both counts must be positive before the averages below divide by them. Upright, red covers t
    // from 0.5 to 1 and averages about 0.75, and blue about 0.25. Upside down the two would swap,
    // which the limits 0.6 and 0.4 catch.
    ASSERT_GT(red, 0);
    ASSERT_GT(blue, 0);
    // The upper half of the raster (red) lies towards the frame's upper edge.
    EXPECT_GT(redT / red, 0.6);
    EXPECT_LT(blueT / blue, 0.4);
  }
}

} // namespace
