// tarv-shear, tarv-nh and tarv-nv in the real cadhost on small fixture drawings; ezdxf reads
// the saved drawing back.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "tests/commands/drawing_check.h"
#include "tests/support/run_cadhost.h"

namespace {

using testsupport::RunResult;
using testsupport::TempFolder;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Outcome {
  RunResult run;
  std::vector<std::string> listing; // of the saved drawing
};

// Runs script with the module loaded on a fresh copy of the fixture and saves the drawing.
Outcome runOnFixture(const std::string& fixture, const std::string& script) {
  TempFolder folder;
  drawingcheck::makeFixture(fixture, folder / "in.dxf");
  Outcome outcome;
  outcome.run = testsupport::runCadhost(
      folder.path(),
      {"in.dxf", "--load", testsupport::tarvelinArx(), "--save-as", (folder / "out.dxf").string()}, script);
  outcome.listing = drawingcheck::listDrawing(folder / "out.dxf");
  return outcome;
}

std::string imageLine(const std::vector<std::string>& listing) {
  for (const std::string& line : listing)
    if (line.rfind("model IMAGE", 0) == 0) return line;
  return "";
}

// The image fixture: 200 x 100 pixels at (10, 20), 40 x 20 units, turned by 30 degrees. The
// point 22.32,38.66 lies inside it; 2.5,2.5 on the LINE beside it.
const std::string kImageAsMade = "model IMAGE 0 insert=10,20 u=0.173205,0.1,0 v=-0.1,0.173205,0 size=200,100";
const std::string kPickImage = "tarv-shear\n22.32,38.66\n";

// A test's name from a case's: its letters and digits.
std::string caseName(const std::string& name) {
  std::string out;
  for (const char ch : name)
    if (std::isalnum(static_cast<unsigned char>(ch))) out += ch;
  return out;
}

struct ShearCase {
  const char* name;
  std::string script;
  std::string image;   // expected after the command
  std::string message; // expected in the transcript, or empty
  std::string fixture = "image";
};

void PrintTo(const ShearCase& c, std::ostream* out) { *out << c.name; }

const std::string kPlaced = "model IMAGE 0 insert=10,20 ";
const ShearCase kShearCases[] = {
    {"current corners leave it unchanged", kPickImage + "44.6410162,40\n0,37.3205081\n", kImageAsMade, ""},
    {"axis-parallel", kPickImage + "60,20\n10,50\n", kPlaced + "u=0.25,0,0 v=0,0.3,0 size=200,100", ""},
    {"mirrored", kPickImage + "60,20\n10,-10\n", kPlaced + "u=0.25,0,0 v=0,-0.3,0 size=200,100", ""},
    {"z leaves the plane", kPickImage + "60,20,5\n10,50\n", kPlaced + "u=0.25,0,0.025 v=0,0.3,0 size=200,100", ""},
    {"from AutoLISP", "(tarv-shear)\n22.32,38.66\n60,20\n10,50\n",
     kPlaced + "u=0.25,0,0 v=0,0.3,0 size=200,100", ""},
    {"a LINE picked", "tarv-shear\n2.5,2.5\n", kImageAsMade, "\nObject is not of type IMAGE! "},
    {"image pick cancelled", "tarv-shear\n^C\n", kImageAsMade, ""},
    {"X direction cancelled", kPickImage + "^C\n", kImageAsMade, ""},
    {"Y direction cancelled", kPickImage + "60,20\n^C\n", kImageAsMade, ""},
    {"X on the insertion point", kPickImage + "10,20\n10,50\n", kImageAsMade, "\nUngültige Richtungspunkte! "},
    {"Y on the insertion point", kPickImage + "60,20\n10,20\n", kImageAsMade, "\nUngültige Richtungspunkte! "},
    {"all three on one line", kPickImage + "20,20\n30,20\n", kImageAsMade, "\nUngültige Richtungspunkte! "},
    {"pixel width 0", "tarv-shear\n5,28.66\n60,20\n10,50\n",
     "model IMAGE 0 insert=10,20 u=0.173205,0.1,0 v=-0.1,0.173205,0 size=0,100", "\nUngültige Richtungspunkte! ",
     "image0"},
};

class ImageShear : public testing::TestWithParam<ShearCase> {};

TEST_P(ImageShear, PickedDirectionsBecomeTheEdges) {
  const ShearCase& c = GetParam();
  const Outcome outcome = runOnFixture(c.fixture, c.script);
  EXPECT_EQ(outcome.run.status, 0) << outcome.run.errors;
  EXPECT_EQ(imageLine(outcome.listing), c.image) << outcome.run.transcript;
  EXPECT_TRUE(contains(outcome.run.transcript, "Bild wählen:"));
  if (!c.message.empty()) {
    EXPECT_TRUE(contains(outcome.run.transcript, c.message)) << outcome.run.transcript;
  }
  ASSERT_FALSE(outcome.listing.empty());
  EXPECT_EQ(outcome.listing.back(), "audit errors=0");
}

INSTANTIATE_TEST_SUITE_P(EachCase, ImageShear, testing::ValuesIn(kShearCases),
                         [](const auto& info) { return caseName(info.param.name); });

// The order fixture, listed as LINE numbers ("I" for the image) in database order, model space,
// then "|", then paper space. LINE 6 lies on a locked layer and LINE 7 in paper space: the copy
// command refuses both, so neither may be erased.
std::string drawOrder(const std::vector<std::string>& listing) {
  std::string order, paper;
  for (const std::string& line : listing) {
    std::string* into = line.rfind("model ", 0) == 0 ? &order : line.rfind("paper ", 0) == 0 ? &paper : nullptr;
    if (into == nullptr) continue;
    const std::string item = contains(line, " IMAGE ") ? "I" : line.substr(line.rfind(' ') + 1);
    *into += (into->empty() ? "" : " ") + item;
  }
  return order + " | " + paper;
}

const std::string kOrderAsMade = "1 2 3 4 5 6 8 I | 7";

struct OrderCase {
  const char* name;
  std::string script;
  std::string order;
  std::vector<std::string> messages;
  std::vector<std::string> absent = {};
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

// AutoLISP prints nil for a function that set no result, nothing after a void result.
const std::string nilResult = "Select objects: \nnil\n";
const OrderCase kOrderCases[] = {
    {"nh, Enter at the cover prompt", "tarv-nh\n3,0.5\n\n\n", "3 6 1 2 4 5 8 I | 7",
     {"\nIn den Hintergrund setzen\n", "\nUnter welche Elemente ?:<ALLE>"}},
    {"nh, Escape at the cover prompt", "tarv-nh\n3,0.5\n\n^C\n", "3 6 1 2 4 5 8 I | 7", {}},
    {"nh, chosen objects taken out of the cover", "tarv-nh\n3,0.5\n\n2,0.5\n3,0.5\n\n",
     "1 3 4 5 6 8 I 2 | 7", {}},
    {"nh from AutoLISP, one set", "(tarv-nh (ssget))\n3,0.5\n\n", "3 6 1 2 4 5 8 I | 7", {}, {nilResult}},
    // The caller's cover set lost the chosen object; what is left in it is the erased original.
    // The chosen object is not re-created and keeps its name.
    {"nh from AutoLISP, two sets",
     "(setq c (ssget))\n2,0.5\n3,0.5\n\n(setq s (ssget))\n3,0.5\n\n(tarv-nh s c)\n(sslength c)\n"
     "(entget (ssname c 0))\n(entget (ssname s 0))\n",
     "1 3 4 5 6 8 I 2 | 7",
     {"(sslength c)\n1\n", "(entget (ssname c 0))\nnil\n", "(entget (ssname s 0))\n((-1 . <Entity name: "}},
    // One set as both: nothing is left to cover, and none of its objects comes to the front.
    {"nh from AutoLISP, one set as both", "(setq s (ssget))\n3,0.5\n2,0.5\n\n(tarv-nh s s)\n(sslength s)\n",
     kOrderAsMade, {"(sslength s)\n0\n"}},
    {"nv", "tarv-nv\n2,0.5\n4,0.5\n\n", "1 3 5 6 8 I 2 4 | 7", {"\nIn den Vordergrund setzen\n"}},
    {"nv from AutoLISP sets no result", "(tarv-nv (ssget))\n2,0.5\n\n", "1 3 4 5 6 8 I 2 | 7", {nilResult}},
    {"CMDECHO 0 is restored", "SETVAR\nCMDECHO\n0\ntarv-nv\n2,0.5\n\nSETVAR\nCMDECHO\n\n",
     "1 3 4 5 6 8 I 2 | 7", {"New value for CMDECHO <0>: \n"}},
    // The host echoes the commands a module runs while CMDECHO is 1: the copy runs silenced.
    {"CMDECHO 1 is restored", "SETVAR\nCMDECHO\n1\ntarv-nh\n3,0.5\n\n\nSETVAR\nCMDECHO\n\n",
     "3 6 1 2 4 5 8 I | 7", {"New value for CMDECHO <1>: \n"}, {"._copy", "._redraw"}},
    {"nv keeps a locked object it cannot copy", "tarv-nv\n6,0.5\n2,0.5\n\n", "1 3 4 5 6 8 I 2 | 7", {}},
    {"nv from AutoLISP uses the first argument only", "(setq a (ssget))\n2,0.5\n\n(tarv-nv a 1 \"x\")\n",
     "1 3 4 5 6 8 I 2 | 7", {}},
    {"wrong argument types", "(tarv-nh 1)\n(tarv-nh (ssget) \"x\")\n2,0.5\n\n(tarv-nv \"x\")\n", kOrderAsMade,
     {"\nFalscher Parameter1 in c:nh", "\nFalscher Parameter2 in c:nh", "\nFalscher Parameter1 in c:nv"}},
    {"empty selections", "tarv-nh\n\ntarv-nv\n\n", kOrderAsMade, {"\nLeere Auswahl.Abbruch."}},
};

class DrawOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(DrawOrder, ObjectsAreRecreatedOnceAndNoneIsLost) {
  const OrderCase& c = GetParam();
  const Outcome outcome = runOnFixture("order", c.script);
  EXPECT_EQ(outcome.run.status, 0) << outcome.run.errors;
  EXPECT_EQ(drawOrder(outcome.listing), c.order) << outcome.run.transcript;
  EXPECT_EQ(imageLine(outcome.listing), kImageAsMade);
  for (const std::string& message : c.messages)
    EXPECT_TRUE(contains(outcome.run.transcript, message)) << message << "\n" << outcome.run.transcript;
  for (const std::string& text : c.absent)
    EXPECT_FALSE(contains(outcome.run.transcript, text)) << text << "\n" << outcome.run.transcript;
  // One image, so the definition lists its dictionary and one reactor.
  ASSERT_GE(outcome.listing.size(), 2u);
  EXPECT_EQ(outcome.listing[outcome.listing.size() - 2], "IMAGEDEF reactors=2");
  EXPECT_EQ(outcome.listing.back(), "audit errors=0");
}

INSTANTIATE_TEST_SUITE_P(EachCase, DrawOrder, testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return caseName(info.param.name); });

} // namespace
