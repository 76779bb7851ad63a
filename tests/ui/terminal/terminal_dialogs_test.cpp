#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/run_cadhost.h"
#include "tests/support/terminal.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;
using testsupport::Terminal;

constexpr const char* kDrawn = "Esc = cancel"; // the end of every showing of a dialog
constexpr const char* kClear = "\x1b[H\x1b[2J";

struct Size {
  const char* name;
  unsigned short rows, columns;
};
constexpr Size kSizes[] = {{"80x24", 24, 80}, {"160x50", 50, 160}};

// A control that Tab reaches, and a piece of what is drawn in reverse video while it has the
// focus (UTF-8, as the terminal gets it): as much as 80 columns leave of a caption.
struct Stop {
  int id;
  const char* shown;
};

// The example drawing, its image given a long path (relative to the drawing's folder) so that
// the "Bild" line needs room.
struct Example {
  TempFolder folder;
  fs::path image = fs::path("Karten der Landesvermessung") / "Blatt 12 Nordost" / "scan.tif";
  Example() {
    const fs::path examples = testsupport::sourceDir() / "examples";
    fs::create_directories((folder / image.string()).parent_path());
    fs::copy_file(examples / "scan.tif", folder / image.string());
    std::string dxf = testsupport::readFile(examples / "scan.dxf");
    for (std::size_t at = dxf.find("\nscan.tif\n"); at != std::string::npos; at = dxf.find("\nscan.tif\n", at + 1))
      dxf.replace(at + 1, 8, image.string());
    testsupport::writeFile(folder / "scan.dxf", dxf);
  }
};

// The last showing on the screen: from the screen's last clearing (or the showing before) to
// the end of its key lines.
std::string lastShowing(const std::string& screen) {
  const std::size_t end = screen.rfind(kDrawn);
  if (end == std::string::npos) return {};
  const std::size_t before = screen.rfind(kDrawn, end == 0 ? 0 : end - 1);
  std::size_t start = before == std::string::npos || before == end ? 0 : before + std::string(kDrawn).size();
  const std::size_t clear = screen.rfind(kClear, end);
  if (clear != std::string::npos && clear + std::string(kClear).size() > start) start = clear + std::string(kClear).size();
  std::string showing = screen.substr(start, end + std::string(kDrawn).size() - start) + "\n";
  std::erase(showing, '\r'); // the terminal ends its lines with CR LF
  return showing;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::size_t characters(const std::string& utf8) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\x1b') { // an escape sequence takes no cell
      while (i < utf8.size() && utf8[i] != 'm') ++i;
      continue;
    }
    n += (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
  }
  return n;
}

// The last count lines of text.
std::string lastRows(const std::string& text, int count) {
  std::size_t start = text.size();
  for (int i = 0; i <= count && start > 0; ++i) start = text.rfind('\n', start - 1);
  return start == std::string::npos ? text : text.substr(start + 1);
}

// The picture of a showing: its rows above the focus line.
std::string pictureOf(const std::string& showing) {
  const std::size_t focus = showing.rfind("Focus: ");
  const std::size_t line = focus == std::string::npos ? 0 : showing.rfind('\n', focus);
  return showing.substr(0, line == std::string::npos ? 0 : line);
}

// Checks that a showing fits the terminal, names stop in its focus line and draws stop in
// reverse video in its picture.
void expectFocusInSight(const std::string& showing, const Size& size, const Stop& stop) {
  SCOPED_TRACE("control " + std::to_string(stop.id));
  const auto lines = linesOf(showing);
  EXPECT_LE(lines.size(), static_cast<std::size_t>(size.rows - 1)) << showing;
  for (const auto& line : lines) EXPECT_LE(characters(line), size.columns) << line;
  EXPECT_NE(showing.find("Focus: #" + std::to_string(stop.id) + " "), std::string::npos) << showing;
  EXPECT_NE(showing.find("Tab, Shift+Tab"), std::string::npos) << "the keys\n" << showing;
  const std::string picture = pictureOf(showing);
  const std::size_t on = picture.find("\x1b[7m");
  ASSERT_NE(on, std::string::npos) << "no focus drawn\n" << showing;
  const std::size_t off = picture.find("\x1b[27m", on);
  ASSERT_NE(off, std::string::npos) << showing;
  EXPECT_NE(picture.substr(on, off - on).find(stop.shown), std::string::npos)
      << "the focus is drawn on the wrong control\n" << showing;
}

// Tabs once round the dialog shown on the terminal, from the stop that has the focus on,
// checking each showing (each on a cleared screen) up to that stop again.
void tabThrough(Terminal& terminal, const Size& size, const std::vector<Stop>& stops, std::size_t from = 0) {
  for (std::size_t i = from + 1; i <= from + stops.size(); ++i) {
    terminal.typeKey("\t");
    ASSERT_TRUE(terminal.waitFor(kDrawn)) << terminal.screen();
    expectFocusInSight(lastShowing(terminal.screen()), size, stops[i % stops.size()]);
  }
}

std::vector<std::pair<std::string, std::string>> withoutDesktop() {
  return {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"CADHOST_OPENER", ""}};
}

// The dialog of command, typed at cadhost's prompt.
void showDialogOf(Terminal& terminal, const char* command) {
  ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
  terminal.typeLine(command);
  ASSERT_TRUE(terminal.waitFor(kDrawn)) << terminal.screen();
}

void expectNothingCutOnAWideTerminal(const std::string& picture, const Size& size) {
  if (size.columns >= 160) {
    EXPECT_EQ(picture.find('~'), std::string::npos) << "nothing is cut\n" << picture;
  }
}

// The transformation dialog with the example's image and its twenty lines picked, so that
// every control is enabled.
void openFittedDialog(Terminal& terminal) {
  showDialogOf(terminal, "tarv");
  terminal.typeKey("b");
  ASSERT_TRUE(terminal.waitFor("Bild wählen:")) << terminal.screen();
  terminal.typeLine("#33");
  ASSERT_TRUE(terminal.waitFor(kDrawn)) << terminal.screen();
  terminal.typeKey("l");
  ASSERT_TRUE(terminal.waitFor("Select objects: ")) << terminal.screen();
  terminal.typeLine("ALL");
  ASSERT_TRUE(terminal.waitFor("Select objects: ")) << terminal.screen();
  terminal.typeLine("");
  ASSERT_TRUE(terminal.waitFor("Standardabweichung")) << terminal.screen(); // the fit's output
  ASSERT_TRUE(terminal.waitFor(kDrawn)) << terminal.screen();
}

void quit(Terminal& terminal) {
  terminal.typeKey("\x1b");
  ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
  terminal.typeLine("quit");
  EXPECT_EQ(terminal.waitForExit(), 0) << terminal.screen();
}

TEST(TerminalDialogs, TransformationDialogShowsEachControlWithTheFocus) {
  const std::vector<Stop> stops = {
      {1008, "(o) H&elmert"},       {1011, "[< &Bild wählen]"},   {1012, "[< &Linien wählen]"},
      {1015, "[<- Transformationsdaten aus &World-Datei ...]"},     {1005, "141.35"},
      {1017, "Transformationstyp: Helmert"},                        {1022, "(o) nicht"},
      {1019, "[ ] Ziel Besch"},     {1014, "[-> &in World-Dat"}, {1016, "[-> in L&ogfile]"},
      {1, "[&Durchführen]"},        {2, "[&Abbrechen]"},          {1001, "[&Hilfe]"},
      {1002, "131"},
  };
  // The lines were picked last: the focus is back on their button.
  constexpr std::size_t kLinesButton = 2, kResultList = 5;
  for (const Size& size : kSizes) {
    SCOPED_TRACE(size.name);
    Example example;
    Terminal terminal(example.folder.path(), {"scan.dxf", "--load", testsupport::tarvelinArx()},
                      {withoutDesktop(), size.rows, size.columns});
    openFittedDialog(terminal);
    tabThrough(terminal, size, stops, kLinesButton);
    // The result list has the focus again once more: its lines are in sight.
    for (std::size_t i = kLinesButton; i < kResultList; ++i) {
      terminal.typeKey("\t");
      ASSERT_TRUE(terminal.waitFor(kDrawn)) << terminal.screen();
    }
    const std::string showing = lastShowing(terminal.screen());
    ASSERT_NE(showing.find("Focus: #1017 "), std::string::npos) << showing;
    const std::string picture = pictureOf(showing);
    EXPECT_NE(picture.find("20 Punktpaare"), std::string::npos) << picture;
    // Numbers are shown whole or not at all.
    EXPECT_EQ(picture.find("ds²: 25.354~"), std::string::npos) << picture;
    expectNothingCutOnAWideTerminal(picture, size);
    if (size.columns >= 160) {
      EXPECT_TRUE(std::regex_search(picture, std::regex("ds²: *25\\.354637"))) << picture;
      EXPECT_NE(picture.find("Bild " + example.image.string()), std::string::npos) << picture;
      // The rows to spare show more pairs than the template's eight.
      EXPECT_TRUE(std::regex_search(picture, std::regex("rows 1-(9|1[0-9]) of 20"))) << picture;
      for (const char* whole : {"Übertragungslinien", "( ) nach&führen", "( ) l&öschen", "(o) nicht ändern",
                                "[ ] Ziel Beschriften", "[-> &in World-Datei]"})
        EXPECT_NE(picture.find(whole), std::string::npos) << whole << "\n" << picture;
    } else {
      // A path too long for its line loses its middle, not its file name.
      EXPECT_TRUE(std::regex_search(picture, std::regex("Bild [^\\n|]*\\.\\.\\.[^\\n|]*/scan\\.tif"))) << picture;
    }
    // No control lands on a group box's frame.
    EXPECT_FALSE(std::regex_search(picture, std::regex("-\\( \\) l&öschen"))) << picture;
    quit(terminal);
  }
}

// On the smallest terminal the results of a fit are in sight with the focus, wherever the
// focus came back to after the fit.
TEST(TerminalDialogs, AFitsResultsAreInSightAt80x24) {
  const Size size = kSizes[0];
  struct Case {
    const char* name;
    std::vector<std::string> keys; // after the lines were picked
    const char* prompt; // asked in the drawing after the last key (Return answers it), or null
    Stop focus;
    const char* focusLine; // what the focus line says of it
  };
  const Case cases[] = {
      {"lines picked", {}, nullptr, {1012, "[< &Linien wählen]"}, "#1012 button \"< &Linien wählen\""},
      {"another kind", {"x"}, nullptr, {1009, "(o) &XY-Skaliert"}, "#1009 radio \"&XY-Skaliert\" checked"},
      // Tab, Tab to the pairs, the first Down selects row 0, the next moves to row 1.
      {"a pair row shown", {"\t", "\t", "\x1b[B", "\x1b[B", "\r"}, "Zurück mit Return..", {1005, "143.29"},
       "#1005 list, 20 rows, selected 1, at row 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Example example;
    Terminal terminal(example.folder.path(), {"scan.dxf", "--load", testsupport::tarvelinArx()},
                      {withoutDesktop(), size.rows, size.columns});
    openFittedDialog(terminal);
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      terminal.typeKey(c.keys[i]);
      const bool last = i + 1 == c.keys.size();
      ASSERT_TRUE(terminal.waitFor(last && c.prompt ? c.prompt : kDrawn)) << terminal.screen();
    }
    if (c.prompt) {
      terminal.typeLine("");
      ASSERT_TRUE(terminal.waitFor(kDrawn)) << terminal.screen();
    }
    // Drawn below what the fit printed: the terminal shows its last rows.
    const std::string showing = lastRows(lastShowing(terminal.screen()), size.rows - 1);
    expectFocusInSight(showing, size, c.focus);
    EXPECT_NE(showing.find("Focus: " + std::string(c.focusLine) + "\n"), std::string::npos) << showing;
    const std::string picture = pictureOf(showing);
    for (const char* result : {"Standardabweichung s0:", "| P: ", "| U: ", "| V: "})
      EXPECT_NE(picture.find(result), std::string::npos) << result << "\n" << showing;
    if (c.focus.id == 1005) {
      // The next arrow moves in the list and leaves the kind as it was.
      terminal.typeKey("\x1b[B");
      ASSERT_TRUE(terminal.waitFor("Focus: #1005 list, 20 rows, selected 2, at row 2\r\n")) << terminal.screen();
      ASSERT_TRUE(terminal.waitFor(kDrawn)) << terminal.screen();
      EXPECT_NE(pictureOf(lastShowing(terminal.screen())).find("Transformationstyp: Helmert"), std::string::npos)
          << lastShowing(terminal.screen());
    }
    quit(terminal);
  }
}

// A terminal given another size shows the dialog again in that size before any key.
TEST(TerminalDialogs, AResizedTerminalIsDrawnAgainAtOnce) {
  TempFolder folder;
  Terminal terminal(folder.path(), {"--load", testsupport::tarvelinArx()}, {withoutDesktop(), 24, 80});
  showDialogOf(terminal, "tarv");
  const Size sizes[] = {kSizes[1], kSizes[0]};
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.name);
    terminal.resize(size.rows, size.columns);
    ASSERT_TRUE(terminal.waitFor(kDrawn)) << terminal.screen();
    const std::string showing = lastShowing(terminal.screen());
    expectFocusInSight(showing, size, {1008, "(o) H&elmert"});
    // Drawn for the new width: a wide terminal spreads the dialog past 80 columns.
    std::size_t widest = 0;
    for (const auto& line : linesOf(pictureOf(showing))) widest = std::max(widest, characters(line));
    EXPECT_EQ(widest > 80, size.columns > 80) << showing;
  }
  quit(terminal);
}

TEST(TerminalDialogs, OverviewShowsEachControlWithTheFocus) {
  const std::vector<Stop> stops = {
      {1, "[OK]"}, {2, "[&Abbruch]"}, {1000, "TARVELIN"}, {1001, "[Hilfe]"}, {1002, "131"},
  };
  for (const Size& size : kSizes) {
    SCOPED_TRACE(size.name);
    TempFolder folder;
    Terminal terminal(folder.path(), {"--load", testsupport::tarvelinArx()}, {withoutDesktop(), size.rows, size.columns});
    showDialogOf(terminal, "Tarvelin?");
    tabThrough(terminal, size, stops);
    // With the focus on the list, its title line and its headings are in sight.
    terminal.typeKey("\t");
    terminal.typeKey("\t");
    ASSERT_TRUE(terminal.waitFor("Focus: #1000 ")) << terminal.screen();
    ASSERT_TRUE(terminal.waitFor(kDrawn)) << terminal.screen();
    const std::string picture = pictureOf(lastShowing(terminal.screen()));
    for (const char* shown : {"Tarvelin 3.0", "Befehl", "Beschreibung", "TARV-ABOUT", "Info über TARVELIN"})
      EXPECT_NE(picture.find(shown), std::string::npos) << shown << "\n" << picture;
    expectNothingCutOnAWideTerminal(picture, size);
    quit(terminal);
  }
}

TEST(TerminalDialogs, AboutDialogOpensOffTheLogoAndShowsEachControlWithTheFocus) {
  const std::vector<Stop> stops = {{1026, "TARVELIN 3.0 AC2004"}, {1027, "131"}};
  for (const Size& size : kSizes) {
    SCOPED_TRACE(size.name);
    TempFolder folder;
    Terminal terminal(folder.path(), {"--load", testsupport::tarvelinArx()}, {withoutDesktop(), size.rows, size.columns});
    showDialogOf(terminal, "tarv-about");
    // The dialog has no buttons; it opens on the banner list, not on the logo.
    const std::string opened = lastShowing(terminal.screen());
    const std::string command = "Command: tarv-about\n";
    ASSERT_NE(opened.find(command), std::string::npos) << opened;
    expectFocusInSight(opened.substr(opened.find(command) + command.size()), size, stops[0]);
    tabThrough(terminal, size, stops);
    const std::string picture = pictureOf(lastShowing(terminal.screen()));
    EXPECT_NE(picture.find("für Ihr Produkt."), std::string::npos) << "the whole notice\n" << picture;
    expectNothingCutOnAWideTerminal(picture, size);
    // Space on the first focus does not open the web page; Enter closes the dialog.
    terminal.typeKey(" ");
    terminal.typeKey("\r");
    ASSERT_TRUE(terminal.waitFor("Command: ")) << terminal.screen();
    EXPECT_EQ(terminal.screen().find("velmora-software.example with"), std::string::npos) << terminal.screen();
    terminal.typeLine("quit");
    EXPECT_EQ(terminal.waitForExit(), 0) << terminal.screen();
  }
}

// "&Hilfe" where no desktop can show the compiled help: cadhost's own help viewer shows the
// text help at the dialog's command, and nothing the opener printed reaches the screen.
TEST(TerminalDialogs, HelpWithoutADesktopShowsTheTextHelp) {
  TempFolder folder;
  const fs::path failing = folder / "failing opener";
  testsupport::writeFile(failing, "#!/bin/sh\necho 'first complaint' >&2\necho 'second complaint' >&2\n"
                                  "echo 'third complaint'\nexit 3\n");
  fs::permissions(failing, fs::perms::owner_all);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> environment;
    const char* why;
  };
  const Case cases[] = {
      {"no desktop", withoutDesktop(), "Cannot open "},
      {"the opener fails", {{"CADHOST_OPENER", failing.string()}}, "failing opener failed (exit status 3): first complaint"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal terminal(folder.path(), {"--load", testsupport::tarvelinArx()}, {c.environment, 24, 80});
    showDialogOf(terminal, "tarv");
    terminal.typeKey("h");
    ASSERT_TRUE(terminal.waitFor(c.why)) << terminal.screen();
    ASSERT_TRUE(terminal.waitFor("Tarvelin (Kurzname tarv) - Bild an Passpunkte anpassen")) << terminal.screen();
    ASSERT_TRUE(terminal.waitFor("-- Help, lines 1-")) << terminal.screen();
    terminal.typeKey(" "); // the next page
    ASSERT_TRUE(terminal.waitFor("-- Help, lines ")) << terminal.screen();
    terminal.typeKey("q");
    ASSERT_TRUE(terminal.waitFor(kDrawn)) << "back in the dialog\n" << terminal.screen();
    const std::string& screen = terminal.screen();
    EXPECT_NE(screen.find("XY-Skaliert und Parallelogramm brauchen mindestens drei"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Opening "), std::string::npos) << screen;
    EXPECT_EQ(screen.find("second complaint"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("third complaint"), std::string::npos) << screen;
    quit(terminal);
  }
}

} // namespace
