// The main command end to end: the real cadhost, the real module, fit.dxf (an IMAGE #32 of
// 200 x 100 pixels whose definition names C:\Karten\blatt12.tif, and LINEs #34 to #37 to targets
// that a Helmert fit of scale 2, rotation 10 degrees and shift (1000, 2000) reaches closely).
#include <gtest/gtest.h>

#include <cmath>

#include "tests/ui/end_to_end.h"

namespace {

using uitest::count;
using uitest::Drawing;
using uitest::lastShowing;
using uitest::Session;

using uitest::kPickImage;
using uitest::kPickLines;

// The placement the fixture's Helmert fit gives the image, to within its small residuals.
uitest::Image expectedHelmert() {
  const double c = 2 * std::cos(10 * M_PI / 180), s = 2 * std::sin(10 * M_PI / 180);
  return {1000 + c * 10 - s * 20, 2000 + s * 10 + c * 20, c * 0.2, s * 0.2, -s * 0.2, c * 0.2};
}

void expectPlacement(const Drawing& drawing, const uitest::Image& want, double tolerance) {
  ASSERT_EQ(drawing.images.size(), 1u);
  const uitest::Image& have = drawing.images[0];
  EXPECT_NEAR(have.x, want.x, tolerance);
  EXPECT_NEAR(have.y, want.y, tolerance);
  EXPECT_NEAR(have.ux, want.ux, tolerance / 100);
  EXPECT_NEAR(have.uy, want.uy, tolerance / 100);
  EXPECT_NEAR(have.vx, want.vx, tolerance / 100);
  EXPECT_NEAR(have.vy, want.vy, tolerance / 100);
  EXPECT_EQ(drawing.auditErrors, 0);
}

TEST(TransformDialog, FirstShowingThenCancelChangesNothing) {
  Session session("fit.dxf");
  const auto run = session.run("Tarvelin\n{esc}\n"); // the long name of "tarv"
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string& t = run.transcript;
  for (const char* state : {"#1008 radio \"H&elmert\" checked", "#1009 radio \"&XY-Skaliert\" clear",
                            "#1022 radio \"nicht ändern\" checked", "#1021 radio \"nach&führen\" clear",
                            "#1019 check box \"Ziel Beschriften\" clear",
                            "#1014 button \"-> &in World-Datei\" disabled",
                            "#1016 button \"-> in L&ogfile\" disabled",
                            "#1 button \"&Durchführen\" default disabled",
                            "#1015 button \"<- Transformationsdaten aus &World-Datei ...\"\n",
                            "#1005 list, 0 rows", "#1017 list box, 1 lines"}) {
    EXPECT_NE(t.find(state), std::string::npos) << state << "\n" << t;
  }
  EXPECT_NE(t.find("Transformationstyp: Helmert"), std::string::npos);
  EXPECT_EQ(session.savedBytes(), session.fixtureBytes());
}

TEST(TransformDialog, TypicalFitMovesTheImageOntoTheTargets) {
  Session session("fit.dxf");
  const auto run = session.run(std::string("tarv\n") + kPickImage + kPickLines +
                               "click 1010\nclick 1008\nclick 1\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string& t = run.transcript;
  EXPECT_NE(t.find("Bild C:\\Karten\\blatt12.tif"), std::string::npos) << t;
  EXPECT_NE(t.find("#1005 list, 4 rows"), std::string::npos);
  EXPECT_NE(t.find("4 Punktpaare"), std::string::npos);
  EXPECT_NE(t.find("Transformationstyp: Parallelogramm"), std::string::npos);
  // The refit on the kind click shows at once: Helmert again in the last showing.
  EXPECT_NE(lastShowing(t, "Tarvelin").find("Transformationstyp: Helmert"), std::string::npos);
  const Drawing drawing = session.saved();
  expectPlacement(drawing, expectedHelmert(), 0.05);
  // "nicht ändern": the control lines stay where they were.
  ASSERT_EQ(drawing.lines.size(), 4u);
  EXPECT_DOUBLE_EQ(drawing.lines[0].sx, 14);
  EXPECT_DOUBLE_EQ(drawing.lines[0].sy, 22);
  EXPECT_TRUE(drawing.texts.empty());
}

// Each line mode, chosen before the picks so that the choice also survives them.
TEST(TransformDialog, ConfirmTreatsTheLinesAsChosen) {
  struct Case {
    const char* name;
    const char* choices;
    std::size_t lines;
    bool followed;
    std::size_t labels;
  };
  const Case cases[] = {
      {"follow", "click 1021\n", 4, true, 0},
      {"delete with labels", "click 1023\nclick 1019\n", 0, false, 4},
      {"unchanged with labels", "click 1019\n", 4, false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session("fit.dxf");
    const auto run = session.run(std::string("tarv\n") + c.choices + kPickImage + kPickLines + "click 1\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    const Drawing drawing = session.saved();
    expectPlacement(drawing, expectedHelmert(), 0.05);
    ASSERT_EQ(drawing.lines.size(), c.lines);
    for (const auto& line : drawing.lines) {
      // Followed: the start lies on the fitted image point, within the residual of its target.
      const double gap = std::hypot(line.ex - line.sx, line.ey - line.sy);
      if (c.followed) {
        EXPECT_LT(gap, 0.1);
      } else {
        EXPECT_GT(gap, 10);
      }
    }
    ASSERT_EQ(drawing.texts.size(), c.labels);
    for (const auto& label : drawing.texts) EXPECT_GT(label.x, 1000); // at the targets
  }
}

TEST(TransformDialog, ChoicesSurviveAPick) {
  Session session("fit.dxf");
  const auto run = session.run(std::string("tarv\nclick 1009\nclick 1023\nclick 1019\n") + kPickImage +
                               "{esc}\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string last = lastShowing(run.transcript, "Tarvelin");
  for (const char* state : {"#1009 radio \"&XY-Skaliert\" checked", "#1023 radio \"l&öschen\" checked",
                            "#1019 check box \"Ziel Beschriften\" checked",
                            "#1014 button \"-> &in World-Datei\"\n"}) {
    EXPECT_NE(last.find(state), std::string::npos) << state << "\n" << last;
  }
}

TEST(TransformDialog, CancelledImagePickKeepsWhatWasPicked) {
  Session session("fit.dxf");
  const auto run = session.run("tarv\nclick 1010\nclick 1011\n^C\n" + std::string(kPickImage) +
                               "click 1011\n^C\n{esc}\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string& t = run.transcript;
  // A kind click with nothing picked: the one line, naming the kind.
  EXPECT_NE(t.find("Transformationstyp: Parallelogramm"), std::string::npos);
  EXPECT_EQ(count(t, "#1017 list box, 1 lines"), 3) << t; // first, after the click, after the cancel
  const std::string last = lastShowing(t, "Tarvelin");
  EXPECT_NE(last.find("Bild C:\\Karten\\blatt12.tif"), std::string::npos) << last;
  EXPECT_NE(last.find("#1014 button \"-> &in World-Datei\"\n"), std::string::npos) << last;
  EXPECT_EQ(session.savedBytes(), session.fixtureBytes());
}

TEST(TransformDialog, DoubleClickShowsTheTopmostSelectedLine) {
  Session session("fit.dxf");
  const auto run = session.run(std::string("tarv\n") + kPickImage + kPickLines +
                               "select 1005 2,1\ndblclick 1005\n\n{esc}\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string& t = run.transcript;
  // Row 1 is #35, from (46, 22); row 2 would start at (46, 38).
  const std::size_t shown = t.find("Dialog> dblclick 1005");
  ASSERT_NE(shown, std::string::npos) << t;
  const std::size_t drawn = t.find("[temporary vector 46,22,0 to 1082.93", shown);
  EXPECT_NE(drawn, std::string::npos) << t;
  EXPECT_EQ(t.find("[temporary vector 46,38", shown), std::string::npos);
  // After Return the dialog is shown again with the same pairs, the focus on the row shown.
  EXPECT_NE(t.find("#1005 list, 4 rows, selected 1 focused\n", drawn), std::string::npos) << t;
}

// Two pairs cannot fix the XY-scaled model: Durchführen stays disabled and, with labels and
// erasing chosen, nothing happens to the drawing; a world file read afterwards may be applied,
// but the refused fit's residuals still label nothing.
TEST(TransformDialog, ARefusedFitIsNotConfirmed) {
  struct Case {
    const char* name;
    const char* after;
    bool applied;
  };
  const Case cases[] = {
      {"confirm refused", "click 1\n{enter}\nclick 1014\n{esc}\n", false},
      {"world file read after it", "click 1015\nhand.tfw\nclick 1\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session("fit.dxf");
    testsupport::writeFile(session.path("hand.tfw"),
                           "0.5\n0\n0\n-0.5\n100.25\n249.75\n"); // origin (100, 200) for 100 pixels
    const auto run = session.run(std::string("tarv\nclick 1019\nclick 1023\n") + kPickImage +
                                 "click 1012\n#34\n#35\n\nclick 1009\n\n" + c.after);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string& t = run.transcript;
    const std::size_t refused = t.find("Dialog> click 1009");
    ASSERT_NE(refused, std::string::npos) << t;
    const std::string afterRefusal = t.substr(refused);
    EXPECT_NE(afterRefusal.find("| Transformation nicht bestimmbar!"), std::string::npos) << afterRefusal;
    EXPECT_EQ(afterRefusal.find("Standardabweichung s0:"), std::string::npos) << afterRefusal;
    EXPECT_NE(afterRefusal.find("#1 button \"&Durchführen\" default disabled"), std::string::npos);
    // The world file would carry the image's unfitted placement as if it were a fit.
    EXPECT_NE(afterRefusal.find("#1014 button \"-> &in World-Datei\" disabled"), std::string::npos)
        << afterRefusal;
    // The command line says so as well, instead of a sum and a spread of zero.
    const std::string commandLine = afterRefusal.substr(0, afterRefusal.find("Transformationstyp"));
    EXPECT_NE(commandLine.find("\nTransformation nicht bestimmbar!\n"), std::string::npos) << commandLine;
    EXPECT_EQ(commandLine.find("Summe der Restklaffungen"), std::string::npos) << commandLine;
    EXPECT_EQ(commandLine.find("Standardabweichung"), std::string::npos) << commandLine;
    const Drawing drawing = session.saved();
    EXPECT_TRUE(drawing.texts.empty());
    if (!c.applied) {
      EXPECT_EQ(session.savedBytes(), session.fixtureBytes());
      continue;
    }
    EXPECT_NE(lastShowing(t, "Tarvelin").find("#1 button \"&Durchführen\" default\n"), std::string::npos);
    EXPECT_NE(lastShowing(t, "Tarvelin").find("#1014 button \"-> &in World-Datei\"\n"), std::string::npos);
    expectPlacement(drawing, {100, 200, 0.5, 0, 0, 0.5}, 1e-9);
    EXPECT_EQ(drawing.lines.size(), 2u); // the two picked lines erased, the others kept
  }
}

// Picking one line drops the four pairs: confirming then leaves the image where it was, not on the
// fit that the list no longer shows.
TEST(TransformDialog, DroppedPairsTakeTheirFitWithThem) {
  Session session("fit.dxf");
  const auto run = session.run(std::string("tarv\n") + kPickImage + kPickLines +
                               "click 1012\n#34\n\n\nclick 1\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.transcript.find("Mindestens 2 Punkt erforderlich!"), std::string::npos) << run.transcript;
  EXPECT_NE(lastShowing(run.transcript, "Tarvelin").find("#1005 list, 0 rows"), std::string::npos);
  expectPlacement(session.saved(), {10, 20, 0.2, 0, 0, 0.2}, 1e-12);
}

// The image lies on a locked layer: the host refuses its new placement, so the lines are neither
// followed nor erased and no target is labelled; a message box says so.
TEST(TransformDialog, ALockedImageMovesNothing) {
  for (const char* lineMode : {"click 1021\n", "click 1023\n"}) {
    SCOPED_TRACE(lineMode);
    Session session("locked.dxf");
    const auto run = session.run(std::string("tarv\nclick 1019\n") + lineMode + kPickImage + kPickLines +
                                 "click 1\n\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string& t = run.transcript;
    const std::size_t refused = t.find("locked layer and was not changed");
    ASSERT_NE(refused, std::string::npos) << t;
    const std::size_t box = t.find("Das Bild konnte nicht geändert werden", refused);
    ASSERT_NE(box, std::string::npos) << t;
    EXPECT_NE(t.rfind("Tarvelin", box), std::string::npos);
    EXPECT_EQ(session.savedBytes(), session.fixtureBytes());
  }
}

} // namespace
