// A whole fit with keys only, on a real pseudo-terminal: the person types the command, uses the
// dialog's mnemonics and Enter, answers the picks, and quits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_cadhost.h"
#include "tests/support/terminal.h"
#include "tests/ui/end_to_end.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Terminal;


// Each key goes out only after the text brought up by the step before it has been waited for, so
// no key is meant for a prompt or dialog that is not open yet. The first wait that fails ends the
// test and prints the screen.
TEST(KeyboardFit, WholeFitWithKeysOnly) {
  uitest::Session session("fit.dxf");
  Terminal terminal(session.path(""), {"fit.dxf", "--load", testsupport::tarvelinArx(), "--save-as", "out.dxf"});
  ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
  terminal.type("tarv\r");
  ASSERT_TRUE(terminal.waitFor("Transformationstyp: Helmert")) << terminal.screen();
  terminal.typeKey("b"); // "< &Bild wählen"
  ASSERT_TRUE(terminal.waitFor("Bild wählen:")) << terminal.screen();
  terminal.type("#32\r");
  ASSERT_TRUE(terminal.waitFor("Bild C:\\Karten\\blatt12.tif")) << terminal.screen();
  terminal.typeKey("l"); // "< &Linien wählen"
  ASSERT_TRUE(terminal.waitFor("Transformationslinien:")) << terminal.screen();
  // Four handles, each closed by Enter, and one more Enter on an empty prompt to end the picking.
  // Each line gives one pair, hence "4 Punktpaare".
  terminal.type("#34\r#35\r#36\r#37\r\r");
  ASSERT_TRUE(terminal.waitFor("4 Punktpaare")) << terminal.screen();
  terminal.typeKey("p"); // "&Parallelogramm": refits with the dialog open
  ASSERT_TRUE(terminal.waitFor("Transformationstyp: Parallelogramm")) << terminal.screen();
  terminal.typeKey("e"); // "H&elmert"
  ASSERT_TRUE(terminal.waitFor("Transformationstyp: Helmert")) << terminal.screen();
  terminal.typeKey("f"); // "nach&führen"
  ASSERT_TRUE(terminal.waitFor("#1021 radio \"nach&führen\" checked")) << terminal.screen();
  terminal.typeKey("d"); // "&Durchführen"
  ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
  terminal.type("quit\r");
  ASSERT_EQ(terminal.waitForExit(), 0) << terminal.screen();

  const auto drawing = session.saved();
  ASSERT_EQ(drawing.images.size(), 1u);
  // The x of a point (10, 20) turned by 10°, scaled by 2 and shifted by 1000: 1000 + 19.696 -
  // 6.946 = 1012.750.
  EXPECT_NEAR(drawing.images[0].x, 1000 + 2 * std::cos(10 * M_PI / 180) * 10 - 2 * std::sin(10 * M_PI / 180) * 20, 0.05);
  ASSERT_EQ(drawing.lines.size(), 4u);
  // With "nachführen" chosen, both ends of a line must nearly meet. Four pairs give eight
  // equations for Helmert's four unknowns, so a small rest may stay.
  for (const auto& line : drawing.lines) EXPECT_LT(std::hypot(line.ex - line.sx, line.ey - line.sy), 0.1);
}

} // namespace
