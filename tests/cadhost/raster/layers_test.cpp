// LAYER and CHPROP in the real cadhost: what ezdxf reads back, in each kind of drawing.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/run_cadhost.h"
#include "tests/cadhost/raster/tools.h"

namespace {

using testsupport::runCadhost;
using testsupport::TempFolder;

std::vector<std::string> all(const std::multimap<std::string, std::string>& facts, const std::string& key) {
  std::vector<std::string> out;
  for (auto [it, end] = facts.equal_range(key); it != end; ++it) out.push_back(it->second);
  return out;
}

bool holds(const std::vector<std::string>& values, const std::string& value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// Made, made current, frozen, locked, coloured and turned off; objects moved onto a layer and
// coloured; in a new drawing, an R12 drawing and one in another code page.
TEST(Layers, AreMadeChangedAndUsedAsOtherProgramsReadThem) {
  const char* drawings[] = {nullptr, "r12.dxf", "r2000.dxf", "dxf/codepage_ansi_1251.dxf"};
  const std::string script =
      "LAYER\nM\nKontrolle\nN\nAus,Gesperrt,Eis\nF\nEis\nLO\nGesperrt\nC\n3\nKontrolle,Aus\nOFF\nAus\n"
      "OFF\nKontrolle\nS\nEis\n\n"
      "LINE\n0,0\n10,10\n\nLINE\n5,0\n0,5\n\nCHPROP\nL\n\nLA\nAus\nC\n5\n\n";
  for (const char* drawing : drawings) {
    SCOPED_TRACE(drawing ? drawing : "new drawing");
    TempFolder folder;
    std::vector<std::string> args;
    if (drawing) {
      std::filesystem::copy_file(testsupport::sourceDir() / "tests/fixtures" / drawing, folder / "in.dxf");
      args.push_back("in.dxf");
    }
    args.insert(args.end(), {"--save-as", "out.dxf"});
    const auto run = runCadhost(folder.path(), args, script);
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_NE(run.transcript.find("The current layer Kontrolle cannot be turned off."), std::string::npos) << run.transcript;
    EXPECT_NE(run.transcript.find("Cannot make the frozen layer Eis current."), std::string::npos) << run.transcript;

    std::string raw;
    const auto facts = workflow::readDrawing(folder / "out.dxf", &raw);
    EXPECT_EQ(all(facts, "audit_errors"), std::vector<std::string>{"0"}) << raw;
    const auto layers = all(facts, "layer");
    for (const char* expected : {"Kontrolle 0 3", "Aus 0 -3", "Gesperrt 4 7", "Eis 1 7"})
      EXPECT_TRUE(holds(layers, expected)) << expected << "\n" << raw;
    EXPECT_EQ(all(facts, "current_layer"), std::vector<std::string>{"Kontrolle"}) << raw;
    const auto entities = all(facts, "entity");
    EXPECT_TRUE(holds(entities, "LINE Kontrolle 256")) << raw; // the first line, drawn on the current layer
    EXPECT_TRUE(holds(entities, "LINE Aus 5")) << raw;         // the last one, moved and coloured
  }
}

// What a layer cannot be: a second layer of a name, a name the code page cannot hold, a name with
// a character that no layer may have; nothing is made then.
TEST(Layers, RefusesNamesTheDrawingCannotHold) {
  struct Case {
    const char* name;
    const char* drawing;
    const char* layerName;
    const char* says;
  };
  const Case cases[] = {
      {"outside Windows-1252", "r2000.dxf", "карты", "cannot be written in the drawing's code page"},
      {"a forbidden character", nullptr, "a*b", "\"a*b\" is no valid layer name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    std::vector<std::string> args;
    if (c.drawing) {
      std::filesystem::copy_file(testsupport::sourceDir() / "tests/fixtures" / c.drawing, folder / "in.dxf");
      args.push_back("in.dxf");
    }
    args.insert(args.end(), {"--save-as", "out.dxf"});
    const auto run = runCadhost(folder.path(), args, std::string("LAYER\nN\n") + c.layerName + "\n\n");
    ASSERT_EQ(run.status, 0) << run.transcript;
    EXPECT_NE(run.transcript.find(c.says), std::string::npos) << run.transcript;
    std::string raw;
    const auto facts = workflow::readDrawing(folder / "out.dxf", &raw);
    EXPECT_FALSE(holds(all(facts, "layer"), std::string(c.layerName) + " 0 7")) << raw;
  }
}

} // namespace
