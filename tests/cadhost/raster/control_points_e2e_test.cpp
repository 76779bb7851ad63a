// GCPIMPORT and GCPEXPORT in the real cadhost on the bundled example, checked with ezdxf and with
// QGIS's own GCP transformer against the module's fits.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/run_cadhost.h"
#include "tests/cadhost/raster/tools.h"

namespace {

using testsupport::readFile;
using testsupport::runCadhost;
using testsupport::TempFolder;

const std::filesystem::path kCheck = testsupport::sourceDir() / "tests/cadhost/raster/control_points_check.py";

// The example: scan.tif attached as #33 with 20 control lines.
void copyExample(const TempFolder& folder) {
  for (const char* name : {"scan.dxf", "scan.tif"})
    std::filesystem::copy_file(testsupport::sourceDir() / "examples" / name, folder / name);
}

// The number after word in the checker's output.
double figure(const workflow::ToolRun& run, const std::string& word) {
  const auto at = run.output.find(word + " ");
  if (run.status != 0 || at == std::string::npos) {
    ADD_FAILURE() << run.output;
    return 1e300;
  }
  return std::strtod(run.output.c_str() + at + word.size() + 1, nullptr);
}

TEST(ControlPoints, ImportDrawsEachPointAndFreezesTheDisabled) {
  TempFolder folder;
  copyExample(folder);
  testsupport::writeFile(folder / "qgis.points",
                         "#CRS: PROJCRS[\"DHDN / 3-degree Gauss-Kruger zone 3\"]\n"
                         "mapX,mapY,sourceX,sourceY,enable,dX,dY,residual\n"
                         "3520100,5800100,141.25,-702.5,1,0.01,0.02,0.0223\n"
                         "3520200,5800100,341.75,-698,0,0,0,0\n"
                         "3520100,5800200,143.5,-501.25,1,0,0,0\n");
  const auto run = runCadhost(folder.path(), {"scan.dxf", "--save-as", "imported.dxf"},
                              "GCPIMPORT\n#33\nqgis.points\n");
  ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_NE(run.transcript.find("3 lines drawn, 1 of them disabled (on the frozen layer GCP-DISABLED)."), std::string::npos)
      << run.transcript;
  const auto check = workflow::runPython(kCheck, {"imported", (folder / "imported.dxf").string(), (folder / "qgis.points").string()});
  EXPECT_LT(figure(check, "worst"), 1e-9);
  EXPECT_NE(check.output.find("frozen 1 of 3"), std::string::npos) << check.output;
}

TEST(ControlPoints, AMalformedFileDrawsNothing) {
  struct Case {
    const char* name;
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"short row", "mapX,mapY,sourceX,sourceY,enable\n3520100,5800100,141,-702,1\n1,2\n",
       "bad.points, line 3: four numbers expected (mapX, mapY, source x and y): 1,2. Nothing drawn."},
      {"no header", "3520100,5800100,141,-702,1\n",
       "bad.points, line 1: the header must name mapX, mapY, sourceX (or pixelX) and sourceY (or pixelY). Nothing drawn."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    copyExample(folder);
    testsupport::writeFile(folder / "bad.points", c.text);
    const auto run = runCadhost(folder.path(), {"scan.dxf", "--save-as", "out.dxf"}, "GCPIMPORT\n#33\nbad.points\n");
    ASSERT_EQ(run.status, 0) << run.transcript;
    EXPECT_NE(run.transcript.find(c.says), std::string::npos) << run.transcript;
    EXPECT_EQ(readFile(folder / "out.dxf"), readFile(folder / "scan.dxf"));
  }
}

// A file that cannot be written is named, and a script run ends with exit status 1.
TEST(ControlPoints, AFailedExportFailsTheRun) {
  TempFolder folder;
  copyExample(folder);
  const auto run = runCadhost(folder.path(), {"scan.dxf"}, "GCPEXPORT\n#33\nALL\n\nnosuch/scan.points\n");
  EXPECT_EQ(run.status, 1) << run.transcript;
  EXPECT_NE(run.transcript.find("nosuch/scan.points cannot be written: "), std::string::npos) << run.transcript;
  EXPECT_FALSE(std::filesystem::exists(folder / "nosuch"));
}

// Exported, then imported under the same placement: the same lines again; and QGIS fits the file
// as the module fits the lines (Helmert and affine), to a few units in the last place of the
// coordinates (some 5.8e6 m here, where a double's step is 9.3e-10 m).
TEST(ControlPoints, ExportRoundTripsAndQgisFitsItAsTheModuleDoes) {
  TempFolder folder;
  copyExample(folder);
  const auto exported = runCadhost(folder.path(), {"scan.dxf", "--save-as", "again.dxf"},
                                   "GCPEXPORT\n#33\nALL\n\nscan.points\nGCPIMPORT\n#33\nscan.points\n");
  ASSERT_EQ(exported.status, 0) << exported.transcript << exported.errors;
  EXPECT_NE(exported.transcript.find("20 control points written to scan.points."), std::string::npos) << exported.transcript;
  EXPECT_NE(exported.transcript.find("20 lines drawn."), std::string::npos) << exported.transcript;
  EXPECT_LT(figure(workflow::runPython(kCheck, {"same-lines", (folder / "again.dxf").string(), "20"}), "worst"), 1e-9);

  for (const char* kind : {"e", "p"}) {
    SCOPED_TRACE(kind);
    const std::string fitted = std::string("fit_") + kind + ".dxf";
    const auto fit = runCadhost(folder.path(), {"scan.dxf", "--load", TARVELIN_ARX, "--save-as", fitted},
                                std::string("tarv\nb\n#33\nl\nALL\n\n") + kind + "\nd\n");
    ASSERT_EQ(fit.status, 0) << fit.transcript << fit.errors;
    const auto qgis = workflow::runPython(kCheck, {"qgis", (folder / "scan.points").string(), kind, (folder / fitted).string()});
    EXPECT_LT(figure(qgis, "relative"), 4e-15) << qgis.output;
  }
}

} // namespace
