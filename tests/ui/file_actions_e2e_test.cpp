// The transformation dialog's world-file, report, help and logo buttons end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "tests/ui/end_to_end.h"

namespace {

using uitest::lastShowing;
using uitest::Session;

using uitest::kPickImage;
using uitest::kPickLines;

// Origin (100, 200), one pixel 0.5 units along both axes, for an image 100 pixels high.
constexpr const char* kHandWorldFile =
    "0.500000\n0.000000\n0.000000\n-0.500000\n100.250000\n249.750000\n";

TEST(FileActions, WorldFileReadWithoutPairsIsAppliedOnConfirm) {
  Session session("fit.dxf");
  testsupport::writeFile(session.path("hand.tfw"), kHandWorldFile);
  // The kind click has no pairs to fit: the placement read stays.
  const auto run = session.run(std::string("tarv\n") + kPickImage + "click 1015\nhand.tfw\nclick 1010\nclick 1\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(lastShowing(run.transcript, "Tarvelin").find("P: "), std::string::npos);
  const auto drawing = session.saved();
  ASSERT_EQ(drawing.images.size(), 1u);
  const auto& image = drawing.images[0];
  // fit.dxf's image is 100 pixels high, so the hand-made file places it exactly.
  EXPECT_NEAR(image.x, 100, 1e-9);
  EXPECT_NEAR(image.y, 200 - 0.5 * 100 + 50, 1e-9);
  EXPECT_NEAR(image.ux, 0.5, 1e-12);
  EXPECT_NEAR(image.vy, 0.5, 1e-12);
  EXPECT_EQ(drawing.auditErrors, 0);
}

TEST(FileActions, KindClickAfterAWorldFileWithPairsFitsAgain) {
  Session session("fit.dxf");
  testsupport::writeFile(session.path("hand.tfw"), kHandWorldFile);
  const auto run = session.run(std::string("tarv\n") + kPickImage + kPickLines +
                               "click 1015\nhand.tfw\nclick 1008\nclick 1\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  // Right after reading, the result list shows the file's placement.
  EXPECT_NE(run.transcript.find("P:      100.000      200.000"), std::string::npos) << run.transcript;
  const auto drawing = session.saved();
  ASSERT_EQ(drawing.images.size(), 1u);
  EXPECT_GT(drawing.images[0].x, 900); // the fit, not the file's (100, 200)
}

TEST(FileActions, ProposedNamesComeFromTheImageFileName) {
  Session session("fit.dxf");
  const auto run = session.run(std::string("tarv\nclick 1015\n\n") + kPickImage + kPickLines +
                               "click 1014\nfit.tfw\nclick 1016\nfit.rep\nclick 1015\nmissing.tfw\n^C\n"
                               "click 1016\nfit.rep\nn\n^C\n{esc}\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string& t = run.transcript;
  // Reading before any pick says that an image comes first, and asks for no file.
  const std::size_t picked = t.find("Bild C:\\Karten\\blatt12.tif");
  ASSERT_NE(picked, std::string::npos);
  EXPECT_LT(t.find("Bitte zuerst ein Bild wählen!"), picked) << t;
  EXPECT_EQ(t.find("Proposed name: (none)"), std::string::npos) << t;
  // The image was attached on Windows: its name alone, beside the drawing.
  EXPECT_EQ(uitest::count(t, "Proposed name: " + session.path("blatt12.tfw") + "\n"), 2) << t;
  EXPECT_EQ(uitest::count(t, "Proposed name: " + session.path("blatt12.rep") + "\n"), 2) << t;
  // Reading asks for an existing file; writing asks before it replaces one.
  EXPECT_NE(t.find("missing.tfw: file not found"), std::string::npos) << t;
  EXPECT_NE(t.find("fit.rep already exists"), std::string::npos) << t;
  EXPECT_EQ(t.find("fit.tfw already exists"), std::string::npos) << t;
  // The file written from the fit: one pixel along a row is 0.2 scaled by about 2, turned by 10°.
  const std::string world = testsupport::readFile(session.path("fit.tfw"));
  EXPECT_NEAR(std::atof(world.c_str()), 0.4 * std::cos(10 * M_PI / 180), 1e-3) << world;
  EXPECT_TRUE(std::filesystem::exists(session.path("fit.rep")));
}

TEST(FileActions, NamesWithoutADotLongNamesAndOtherRasters) {
  Session session("names.dxf");
  // #35 has no file name, #32 one of 300 characters, #38 names a PNG beside the drawing, #3B one
  // of 600 characters: its "Bild" line is cut, never overflowing, its proposal whole.
  const auto run = session.run("tarv\nclick 1011\n#35\nclick 1014\n^C\nclick 1011\n#32\n"
                               "click 1011\n#38\nclick 1014\n\nclick 1011\n#3B\nclick 1016\n^C\n{esc}\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string& t = run.transcript;
  EXPECT_NE(t.find("Bild Nicht verfügbar"), std::string::npos) << t;
  EXPECT_NE(t.find("Proposed name: " + session.path("Nicht verfügbar") + "\n"), std::string::npos) << t;
  EXPECT_NE(t.find("Bild C:\\xxxx"), std::string::npos) << t;
  // GDAL and QGIS look for a PNG's world file under .pgw.
  EXPECT_NE(t.find("Proposed name: " + session.path("plan 3.pgw") + "\n"), std::string::npos) << t;
  EXPECT_NE(t.find("World File (*.pgw)"), std::string::npos) << t;
  EXPECT_TRUE(std::filesystem::exists(session.path("plan 3.pgw")));
  const std::string longFolder = "/srv/" + std::string(580, 'o') + "/";
  EXPECT_NE(t.find("Proposed name: " + longFolder + "blatt.rep\n"), std::string::npos) << t;
}

// names.dxf's #38 names "plan 3.png": reading proposes the first world file that exists beside it
// under .pgw, .wld or .tfw (earlier versions wrote .tfw for every raster), and reads it.
TEST(FileActions, ReadingProposesTheWorldFileThatExists) {
  struct Case {
    const char* name;
    std::vector<const char*> present;
    const char* proposed;
  };
  const Case cases[] = {
      {"none: the raster's own", {}, "plan 3.pgw"},
      {"a .tfw alone", {"plan 3.tfw"}, "plan 3.tfw"},
      {".wld before .tfw", {"plan 3.tfw", "plan 3.wld"}, "plan 3.wld"},
      {"the raster's own first", {"plan 3.tfw", "plan 3.pgw"}, "plan 3.pgw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session("names.dxf");
    for (const char* file : c.present) testsupport::writeFile(session.path(file), kHandWorldFile);
    const auto run = session.run("tarv\nclick 1011\n#38\nclick 1015\n" +
                                 std::string(c.present.empty() ? "^C\n" : "\n") + "click 1\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string& t = run.transcript;
    EXPECT_NE(t.find("Proposed name: " + session.path(c.proposed) + "\n"), std::string::npos) << t;
    EXPECT_NE(t.find("World File (*.pgw;*.wld;*.tfw;*.jgw;*.bpw;*.gfw)"), std::string::npos) << t;
    if (c.present.empty()) continue;
    // The file was read: confirming places the 100 pixels high image by it, at (100, 200).
    const auto drawing = session.saved();
    ASSERT_EQ(drawing.images.size(), 5u);
    const auto& png = drawing.images[2]; // #38, in drawing order
    EXPECT_NEAR(png.x, 100, 1e-9);
    EXPECT_NEAR(png.y, 200, 1e-9);
    EXPECT_NEAR(png.ux, 0.5, 1e-12);
  }
}

// "Łódź.tif" reaches the module as "?ód?.tif": the file beside the drawing gives its real name.
TEST(FileActions, ANameOutsideLatin1IsProposedAsTheFileSystemHasIt) {
  Session session("names.dxf");
  testsupport::writeFile(session.path("Łódź.tif"), "a raster");
  const auto run = session.run("tarv\nclick 1011\n#3E\nclick 1014\n\n{esc}\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.transcript.find("Proposed name: " + session.path("Łódź.tfw") + "\n"), std::string::npos)
      << run.transcript;
  EXPECT_TRUE(std::filesystem::exists(session.path("Łódź.tfw")));
}

// A drawing in a folder outside Latin-1, its raster not there: the proposal stands in that folder,
// named after the raster.
TEST(FileActions, ADrawingFolderOutsideLatin1HoldsTheProposal) {
  Session session("names.dxf");
  const std::filesystem::path folder = session.path("карты");
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(session.path("names.dxf"), folder / "names.dxf");
  const auto run = testsupport::runCadhost(session.path("."), {(folder / "names.dxf").string(), "--load", testsupport::tarvelinArx()},
                                           "tarv\nclick 1011\n#3E\nclick 1014\n\n{esc}\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.transcript.find("Proposed name: " + (folder / "Łódź.tfw").string() + "\n"), std::string::npos)
      << run.transcript;
  EXPECT_TRUE(std::filesystem::exists(folder / "Łódź.tfw"));
}

TEST(FileActions, HelpOpensTheCompiledHelpBesideTheModuleAndTheLogoTheMakersPage) {
  Session session("fit.dxf");
  const auto run = session.run("tarv\nclick 1001\nclick 1002\n{esc}\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.transcript.find("Tarvelin-Hilfe"), std::string::npos);
  const std::string chm =
      (std::filesystem::path(testsupport::tarvelinArx()).parent_path() / "Tarvelin.chm").string();
  // Each opener call has one argument; the openers run side by side, so their order is free.
  auto calls = session.openerCalls(2);
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (std::vector<std::string>{"[" + chm + "]", "[https://www.velmora-software.example/]"}));
  EXPECT_LT(run.transcript.find("Opening " + chm), run.transcript.find("Opening https://"));
}

TEST(FileActions, ModuleUnderAnotherFileNameOpensNoHelp) {
  Session session("fit.dxf");
  std::filesystem::copy_file(testsupport::tarvelinArx(), session.path("Karten.arx"));
  const auto run = session.run("tarv\nclick 1001\n{esc}\n", session.path("Karten.arx"));
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.transcript.find("Tarvelin-Hilfe"), std::string::npos) << run.transcript;
  EXPECT_EQ(run.transcript.find("Opening"), std::string::npos) << run.transcript;
  EXPECT_TRUE(session.openerCalls(0).empty());
}

} // namespace
