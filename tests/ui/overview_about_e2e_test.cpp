// The command overview and the about dialog end to end.
#include <gtest/gtest.h>

#include "tests/ui/end_to_end.h"

namespace {

using uitest::Session;

// Positions of the help texts in the transcript, in the order they must appear.
void expectInOrder(const std::string& text, const std::vector<std::string>& parts) {
  std::size_t at = 0;
  for (const std::string& part : parts) {
    const std::size_t found = text.find(part, at);
    ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << part << "\n" << text;
    at = found + part.size();
  }
}

TEST(Overview, HelpTopicFollowsTheLastClickAcrossOpenings) {
  Session session("fit.dxf");
  const auto run = session.run(
      "tarv?\nclick 1001\n"          // no click yet: "*", the list of topics
      "click 1000 3\nclick 1001\n"   // the row TARV-NH: its global name
      "click 1000\nclick 1001\n"     // empty space: the contents
      "click 1000 2\n{esc}\n"
      "Tarvelin?\nclick 1001\n{esc}\n"); // a later opening: the last click's topic
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string& t = run.transcript;
  expectInOrder(t, {"Help: topics of", "Help: tarv-nh (", "tarv-nh - Objekte in den Hintergrund stellen",
                    "Help: INHALT (", "Tarvelin 3.0 - Inhalt", "Command: Tarvelin?\n",
                    "Help: tarv-shear (", "tarv-shear - Bild scheren"});
  // Every opening shows the title line and the eight listed rows.
  int openings = 0;
  for (const char* command : {"Command: tarv?\n", "Command: Tarvelin?\n"}) {
    const std::size_t opened = t.find(command);
    ASSERT_NE(opened, std::string::npos) << command;
    ++openings;
    for (const std::string state : {"#1004 text \"Tarvelin 3.0\"\n", "#1000 list, 8 rows\n"}) {
      const std::size_t shown = t.find(state.substr(0, 11), opened);
      EXPECT_EQ(t.compare(shown, state.size(), state), 0) << t.substr(shown, 40);
    }
  }
  EXPECT_EQ(openings, 2);
  for (const char* row : {"TARVELIN", "TARV ", "TARV-SHEAR", "TARV-NH", "TARV-NV", "TARV-INSTALL",
                          "TARV-UNINSTALL", "TARV-ABOUT", "Info über TARVELIN"}) {
    EXPECT_NE(t.find(row), std::string::npos) << row;
  }
}

TEST(Overview, OkRunsTheSelectedCommandAndNothingWithoutOne) {
  struct Case {
    const char* name;
    const char* script;
    bool aboutShown;
  };
  const Case cases[] = {
      {"double click on TARV-ABOUT", "tarv?\ndblclick 1000 7\n{enter}\n", true},
      {"OK with TARV-ABOUT selected", "tarv?\nclick 1000 7\nclick 1\n{enter}\n", true},
      {"OK without a selection", "tarv?\nclick 1\n", false},
      {"Cancel with a selection", "tarv?\nclick 1000 7\nclick 2\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session("fit.dxf");
    const auto run = session.run(c.script);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.transcript.find("Tarvelin 3 Versioninformation") != std::string::npos, c.aboutShown)
        << run.transcript;
  }
}

TEST(Overview, KeyboardSelectionRunsOnOkButLeavesTheHelpTopic) {
  Session session("fit.dxf");
  // Tab from OK and Abbruch onto the list, down to the second row, Help, then Enter.
  const auto run = session.run("tarv?\n{tab}\n{tab}\n{down}\n{down}\nclick 1001\nclick 1\n{esc}\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string& t = run.transcript;
  EXPECT_NE(t.find("#1000 list, 8 rows, selected 1"), std::string::npos) << t;
  // The help topic is still "*", the list of topics.
  EXPECT_NE(t.find("Help: topics of"), std::string::npos) << t;
  EXPECT_EQ(t.find("Help: tarv "), std::string::npos) << t;
  // TARV runs: its dialog comes up inside the overview's run, with the module's resources.
  EXPECT_NE(t.find("Transformationstyp: Helmert"), std::string::npos) << t;
}

// A double click runs the command after the overview's modal run, OK from within it.
TEST(Overview, CommandStartedFromTheOverviewPicksInTheDrawing) {
  struct Case {
    const char* name;
    const char* start;
  };
  const Case cases[] = {
      {"double click", "tarv?\ndblclick 1000 1\n"},
      {"OK", "tarv?\nclick 1000 1\nclick 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session("fit.dxf");
    const auto run = session.run(std::string(c.start) + "click 1011\n#32\nclick 1\ntarv-about\n{esc}\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.transcript.find("Bild C:\\Karten\\blatt12.tif"), std::string::npos) << run.transcript;
    // Afterwards the overview is gone and the module's resources are found the ordinary way.
    EXPECT_NE(run.transcript.find("Command: tarv-about\n"), std::string::npos) << run.transcript;
    EXPECT_NE(run.transcript.find("Tarvelin 3 Versioninformation"), std::string::npos);
  }
}

TEST(About, ShowsThreeBannerLinesAndOpensTheMakersPage) {
  Session session("fit.dxf");
  // Enter closes it, so the second tarv-about is a command again, not a dialog line.
  const auto run = session.run("tarv-about\nclick 1026 0\nclick 1027\n{enter}\ntarv-about\n{esc}\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string& t = run.transcript;
  EXPECT_NE(t.find("#1026 list box, 3 lines\n"), std::string::npos) << t; // no selection either
  EXPECT_EQ(uitest::count(t, "Command: tarv-about\n"), 2) << t;
  EXPECT_NE(t.find("                 TARVELIN 3.0 AC2004"), std::string::npos) << t;
  // The banner's fourth line, printed at loading, is not in the dialog.
  const std::size_t dialog = t.find("Tarvelin 3 Versioninformation");
  ASSERT_NE(dialog, std::string::npos);
  EXPECT_EQ(t.find("Eine Liste der verf", dialog), std::string::npos) << t;
  EXPECT_EQ(session.openerCalls(1), (std::vector<std::string>{"[https://www.velmora-software.example/]"}));
}

} // namespace
