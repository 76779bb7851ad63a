// The bundled example done by hand in a terminal, step by step as the README describes it.
#include <gtest/gtest.h>

#include "tests/support/run_cadhost.h"
#include "tests/support/terminal.h"
#include "tests/cadhost/raster/tools.h"

namespace {

namespace fs = std::filesystem;

// The last control of the transformation dialog's listing: the listing is complete.
constexpr const char* kListingEnd = "picture 131, clickable";

// Every key or line that should change the screen is followed by a wait for the text it leads to,
// so the next input reaches the right prompt. The results are judged at the end from the files
// left in the folder.
TEST(ByHand, FitTheExampleInATerminal) {
  testsupport::TempFolder folder;
  // Work is done on copies, under relative names, so the plots and the fitted drawing do not land
  // among the examples.
  const fs::path examples = testsupport::sourceDir() / "examples";
  for (const char* file : {"scan.dxf", "scan.tif"}) fs::copy_file(examples / file, folder / file);
  testsupport::Terminal t(folder.path(), {"scan.dxf", "--load", testsupport::tarvelinArx(), "--registry", "registry.reg"},
                         {{}, 70, 100}); // room for the listing of the controls

  // ASSERT, not EXPECT: after a missed prompt the remaining keys would answer the wrong questions.
  // The screen is printed to show where it stopped.
  ASSERT_TRUE(t.waitFor("Command: ")) << t.screen();
  t.typeLine("plot");
  ASSERT_TRUE(t.waitFor("SVG file to plot to")) << t.screen();
  t.typeLine("scan-before.svg");
  ASSERT_TRUE(t.waitFor("Plot written to scan-before.svg")) << t.screen();

  t.typeLine("tarv");
  ASSERT_TRUE(t.waitFor("Transformationstyp: Helmert")) << t.screen();
  t.typeKey("b");
  ASSERT_TRUE(t.waitFor("Bild wählen:")) << t.screen();
  t.typeLine("#33");
  ASSERT_TRUE(t.waitFor("Bild scan.tif")) << t.screen();
  t.typeKey("l");
  ASSERT_TRUE(t.waitFor("Select objects: ")) << t.screen();
  t.typeLine("ALL");
  ASSERT_TRUE(t.waitFor("Select objects: ")) << t.screen();
  // The prompt comes back after ALL to take more objects; the empty line ends the selection.
  t.typeLine("");
  ASSERT_TRUE(t.waitFor("20 Punktpaare")) << t.screen();
  t.typeKey("p");
  ASSERT_TRUE(t.waitFor("Transformationstyp: Parallelogramm")) << t.screen();
  // The types are tried in turn, and this last one is still in force when the dialog is left with
  // d.
  t.typeKey("x");
  ASSERT_TRUE(t.waitFor("Transformationstyp: XY-Skaliert")) << t.screen();
  t.typeKey("i");
  ASSERT_TRUE(t.waitFor("File name")) << t.screen();
  t.typeLine("scan.tfw");
  t.typeKey("o");
  ASSERT_TRUE(t.waitFor("File name")) << t.screen();
  t.typeLine("scan.rep");
  t.typeKey("f");
  ASSERT_TRUE(t.waitFor("\"nach&führen\" checked")) << t.screen();
  ASSERT_TRUE(t.waitFor(kListingEnd)) << t.screen();
  // "Ziel Beschriften" has no underlined letter: Tab to it, then Space.
  bool focused = false;
  // Twenty Tabs at most, so a missing control ends in the failed assertion below and not in an
  // endless loop.
  for (int i = 0; i < 20 && !focused; ++i) {
    t.typeKey("\t");
    ASSERT_TRUE(t.waitFor(kListingEnd)) << t.screen();
    ASSERT_TRUE(t.waitFor("Keys: ")) << t.screen(); // the focus line is in
    const std::string& screen = t.screen();
    // The last focus line on the screen is the current one. Its text is cut off at the line's end,
    // so that the same label in the listing of controls cannot count as focused.
    const std::size_t line = screen.rfind("Focus: ");
    focused = screen.substr(line, screen.find('\n', line) - line).find("\"Ziel Beschriften\"") != std::string::npos;
  }
  ASSERT_TRUE(focused) << t.screen();
  t.typeKey(" ");
  ASSERT_TRUE(t.waitFor("\"Ziel Beschriften\" checked")) << t.screen();
  t.typeKey("d");
  ASSERT_TRUE(t.waitFor("Command: ")) << t.screen();

  t.typeLine("plot");
  ASSERT_TRUE(t.waitFor("SVG file to plot to")) << t.screen();
  t.typeLine("scan-after.svg");
  ASSERT_TRUE(t.waitFor("Plot written to scan-after.svg")) << t.screen();
  t.typeLine("saveas");
  ASSERT_TRUE(t.waitFor("File name")) << t.screen();
  t.typeLine("scan-fitted.dxf");
  ASSERT_TRUE(t.waitFor("Saved scan-fitted.dxf")) << t.screen();
  t.typeLine("quit");
  EXPECT_EQ(t.waitForExit(), 0) << t.screen();

  const auto check = workflow::runPython(examples / "check_fit.py",
                                         {folder.path().string(), (examples / "scan-truth.txt").string()});
  EXPECT_EQ(check.status, 0) << check.output;
}

} // namespace
