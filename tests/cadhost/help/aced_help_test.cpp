// acedHelp in the real program: the module's overview asks for a topic, and the help file is
// found beside the module, else in the drawing's folder, else in the current folder.
#include "tests/support/run_cadhost.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;

// In the overview: Help before any click asks for "*", then a click on row 2 and Help asks
// for "tarv-shear".
constexpr const char* kScript = "Tarvelin?\nclick 1001\nclick 1000 2\nclick 1001\n{esc}\nquit\n";

TEST(AcedHelp, TopicsOfTheHelpFileFoundFirst) {
  struct Case {
    const char* name;
    std::vector<const char*> placed; // folders given a help file of their own
    const char* from;                // whose text is shown; null: none found
  };
  const Case cases[] = {
      {"beside the module", {"module", "drawing", "."}, "module"},
      {"in the drawing's folder", {"drawing", "."}, "drawing"},
      {"in the current folder", {"."}, "."},
      {"nowhere", {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    for (const char* sub : {"module", "drawing"}) fs::create_directory(folder / sub);
    // The module is loaded from a folder of its own, away from the help file of the build.
    fs::copy_file(testsupport::tarvelinArx(), folder / "module" / "Tarvelin.arx");
    fs::copy_file(testsupport::sourceDir() / "examples/sample.dxf", folder / "drawing" / "sample.dxf");
    for (const char* where : c.placed) {
      testsupport::writeFile(folder / where / "tarvelin.hlp",
                             std::string("== INHALT\nInhalt aus ") + where + "\n== tarv-shear\nScheren aus " + where + "\n");
    }
    const auto run = testsupport::runCadhost(
        folder.path(), {(folder / "drawing" / "sample.dxf").string(), "--load", (folder / "module" / "Tarvelin.arx").string()},
        kScript);
    EXPECT_EQ(run.status, 0) << run.errors;
    if (c.from == nullptr) {
      EXPECT_NE(run.transcript.find("the help file \"tarvelin.hlp\" was not found"), std::string::npos) << run.transcript;
      continue;
    }
    const fs::path file = (folder / c.from / "tarvelin.hlp").lexically_normal();
    EXPECT_NE(run.transcript.find("Help: topics of "), std::string::npos) << run.transcript;
    EXPECT_NE(run.transcript.find("  INHALT\n  tarv-shear\n"), std::string::npos) << run.transcript;
    EXPECT_NE(run.transcript.find("Help: tarv-shear (" + file.string() + ")\nScheren aus " + c.from + "\n"),
              std::string::npos)
        << run.transcript;
  }
}

} // namespace
