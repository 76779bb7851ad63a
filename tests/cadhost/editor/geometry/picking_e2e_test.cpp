// tarv-shear in the real cadhost on an image on a locked layer: the module's acdbEntMod is
// refused, the image stays as it was, and an image beside it on an open layer is sheared; and on
// an image crossed by control lines to far targets, picked beside a line.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_cadhost.h"

namespace {

using testsupport::RunResult;
using testsupport::TempFolder;

TEST(LockedLayer, ShearLeavesAnImageOnALockedLayerAsItWas) {
  TempFolder folder;
  testsupport::writeFile(folder / "in.dxf",
                         testsupport::readFile(std::string(PICKING_FIXTURES) + "/locked_image.dxf"));
  // The locked image: 100 x 50 pixels at 0,0, 10 x 5 units; the open one the same at 20,0.
  const RunResult run = testsupport::runCadhost(folder.path(),
                                                {"in.dxf", "--load", testsupport::tarvelinArx(), "--save-as",
                                                 (folder / "out.dxf").string()},
                                                "tarv-shear\n5,2\n20,0\n0,10\n"
                                                "tarv-shear\n25,2\n40,0\n20,10\n"
                                                "list\nall\n\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string& t = run.transcript;
  const std::string message = "The object is on a locked layer and was not changed.";
  const std::size_t refused = t.find(message);
  ASSERT_NE(refused, std::string::npos) << t;
  EXPECT_EQ(t.find(message, refused + message.size()), std::string::npos) << "only the locked image is refused";
  EXPECT_NE(t.find("insertion 0,0,0 U 0.1,0,0 V "), std::string::npos) << t;
  EXPECT_NE(t.find("insertion 20,0,0 U 0.2,0,0 V 0,0.2,0"), std::string::npos) << t;
}

TEST(NearestPick, ShearTakesTheImageAPointInsideItPicksBesideALine) {
  TempFolder folder;
  testsupport::writeFile(folder / "in.dxf", testsupport::readFile(std::string(PICKING_FIXTURES) + "/nearest.dxf"));
  // The image: 2000 x 1500 pixels at 0,0, one unit each; a control line passes 3 units beside
  // the pick point on its way to a target 6 450 km away.
  const RunResult run = testsupport::runCadhost(folder.path(),
                                                {"in.dxf", "--load", testsupport::tarvelinArx(), "--save-as",
                                                 (folder / "out.dxf").string()},
                                                "tarv-shear\n354.794065158,500\n100,0\n0,150\nlist\n#32\n\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.transcript.find("not of type IMAGE"), std::string::npos) << run.transcript;
  EXPECT_NE(run.transcript.find("insertion 0,0,0 U 0.05,0,0 V 0,0.1,0"), std::string::npos) << run.transcript;
}

} // namespace
