// IMAGEATTACH of rasters that carry their own georeference: the attached IMAGE lies where GDAL
// puts the raster, and what cannot be used is named before the placement is asked for.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/run_cadhost.h"
#include "tests/cadhost/raster/tools.h"

namespace {

using testsupport::runCadhost;
using testsupport::TempFolder;

// One script with two modes: make writes the test rasters, corners compares a drawing with
// gdalinfo.
const std::filesystem::path kScript = testsupport::sourceDir() / "tests/cadhost/raster/georeferenced_rasters.py";

// The largest distance of a corner of the drawing's last image from gdalinfo's corner.
double worstCorner(const std::filesystem::path& dxf, const std::filesystem::path& raster) {
  const auto run = workflow::runPython(kScript, {"corners", dxf.string(), raster.string()});
  const auto at = run.output.find("worst ");
  if (run.status != 0 || at == std::string::npos) {
    ADD_FAILURE() << run.output;
    // A helper that returns a double cannot use ASSERT, so it records the failure and returns a
    // distance no limit accepts.
    return 1e300;
  }
  return std::strtod(run.output.c_str() + at + 6, nullptr);
}

TEST(GeoreferencedAttach, LandsWhereGdalPutsTheRaster) {
  struct Case {
    const char* raster;
    // An empty line accepts the default Yes, and j counts as yes too. After n, or where no
    // georeference is offered, 3,4 answers the insertion point and 2 and 0 the prompts after it.
    const char* answers; // after the file name
    const char* says;    // in the transcript
    bool placedByGeoreference;
  };
  const Case cases[] = {
      {"scan.png", "\n", "Placement from scan.pgw [Yes/No] <Yes>: ", true},
      {"rotated.tif", "j\n", "Placement from rotated.tfw [Yes/No] <Yes>: j", true},
      {"upper.png", "\n", "Placement from upper.WLD [Yes/No] <Yes>: ", true},
      {"pngw.png", "\n", "Placement from pngw.pngw [Yes/No] <Yes>: ", true},
      {"tiepoint.tif", "\n", "Placement from the GeoTIFF tags of tiepoint.tif [Yes/No] <Yes>: ", true},
      {"pixel_is_point.tif", "\n", "Placement from the GeoTIFF tags of pixel_is_point.tif [Yes/No] <Yes>: ", true},
      {"transformation.tif", "\n", "Placement from the GeoTIFF tags of transformation.tif [Yes/No] <Yes>: ", true},
      {"refused.png", "n\n3,4\n2\n0\n", "Placement from refused.pgw [Yes/No] <Yes>: n", false},
      {"damaged.png", "3,4\n2\n0\n", "damaged.pgw cannot be used: line 3 holds no number. The placement is asked for.",
       false},
      {"plain.png", "3,4\n2\n0\n", "Specify insertion point <0,0>: 3,4", false},
  };
  TempFolder folder;
  // All cases depend on these rasters, so a failure here ends the test.
  const auto made = workflow::runPython(kScript, {"make", folder.path().string()});
  ASSERT_EQ(made.status, 0) << made.output;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raster);
    // The cases share one folder; the raster's full name, as in scan.png.dxf, keeps their drawings
    // apart.
    const std::string out = std::string(c.raster) + ".dxf";
    const auto run = runCadhost(folder.path(), {"--save-as", out},
                                std::string("IMAGEATTACH\n") + c.raster + "\n" + c.answers);
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_NE(run.transcript.find(c.says), std::string::npos) << run.transcript;
    EXPECT_NE(run.transcript.find("attached as"), std::string::npos) << run.transcript;
    // Checks both directions: an accepted georeference must suppress the insertion prompt, and a
    // refused, damaged or missing one must bring it up.
    EXPECT_EQ(run.transcript.find("Specify insertion point") == std::string::npos, c.placedByGeoreference)
        << run.transcript;
    // Typed placements are left out, since they are not meant to match gdalinfo's corners.
    if (c.placedByGeoreference) {
      EXPECT_LT(worstCorner(folder / out, folder / c.raster), 1e-9);
    }
  }
}

} // namespace
