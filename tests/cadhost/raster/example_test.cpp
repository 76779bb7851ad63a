// The bundled example, as the main job runs it: the fit script in cadhost with the real module,
// then the checks of the result (scales and rotation recovered, GDAL's corners, ezdxf's audit,
// labels in the after plot).
#include <gtest/gtest.h>

#include "tests/support/run_cadhost.h"
#include "tests/cadhost/raster/tools.h"

namespace {

namespace fs = std::filesystem;

TEST(Example, WholeFitFromTheScriptPassesItsChecks) {
  testsupport::TempFolder folder;
  const fs::path examples = testsupport::sourceDir() / "examples";
  for (const char* file : {"scan.dxf", "scan.tif"}) fs::copy_file(examples / file, folder / file);
  const auto run = testsupport::runCadhost(
      folder.path(), {"scan.dxf", "--load", testsupport::tarvelinArx(), "--registry", "registry.reg"},
      testsupport::readFile(examples / "fit.scr"));
  ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
  for (const char* kind : {"Transformationstyp: Helmert", "Transformationstyp: Parallelogramm",
                           "Transformationstyp: XY-Skaliert", "Saved scan-fitted.dxf"})
    EXPECT_NE(run.transcript.find(kind), std::string::npos) << kind;

  const auto check = workflow::runPython(examples / "check_fit.py",
                                         {folder.path().string(), (examples / "scan-truth.txt").string()});
  EXPECT_EQ(check.status, 0) << check.output;
}

} // namespace
