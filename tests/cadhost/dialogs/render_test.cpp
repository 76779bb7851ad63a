// How one-line controls share a row of the text drawing: captions longer than their control run
// on into free cells and push what follows, and are cut only where there is no room left.
#include "cadhost/dialogs/render.h"
#include "cadhost/dialogs/text_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace cadhost::dialogs;

constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;

struct Item {
  ControlKind kind;
  const char* text;
  int x, width, height;
};

// The drawing's row 2 (y 10) of a dialog width du wide holding items, all at y 10.
std::string rowOf(int width, const std::vector<Item>& items, const Item* group = nullptr) {
  std::vector<ControlTemplate> templates;
  if (group) templates.push_back({-1, ControlClass::Button, group->text, group->x, 0, group->width, group->height, kChild | BS_GROUPBOX, 0});
  for (const auto& i : items)
    templates.push_back({-1, i.kind == ControlKind::picture ? ControlClass::Static : ControlClass::Button, i.text,
                         i.x, 10, i.width, i.height, kChild, 139});
  const DialogTemplate dialog{900, "Row", width, 40, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION, 0,
                              templates.data(), templates.size()};
  Window window;
  window.source = &dialog;
  std::size_t k = 0;
  const auto add = [&](ControlKind kind, const char* text) {
    Control c;
    c.source = &templates[k++];
    c.kind = kind;
    c.text = text ? text : "";
    window.controls.push_back(c);
  };
  if (group) add(ControlKind::groupBox, group->text);
  for (const auto& i : items) add(i.kind, i.text);
  const std::string drawing = renderWindow(window);
  std::size_t start = 0;
  for (int row = 0; row < 2; ++row) start = drawing.find('\n', start) + 1;
  return drawing.substr(start, drawing.find('\n', start) - start);
}

TEST(RenderRow, CaptionsRunOnAndPushOrAreCut) {
  const Item xy{ControlKind::radioButton, "&XY-Skaliert", 8, 20, 8};
  const Item sketch{ControlKind::picture, nullptr, 40, 24, 8};
  const Item para{ControlKind::radioButton, "&Parallelogramm", 68, 40, 8};
  struct Case {
    const char* name;
    int width;
    std::vector<Item> items;
    const char* row;
  };
  const Case cases[] = {
      {"a long caption runs on into free cells", 200, {xy}, "|  ( ) &XY-Skaliert"},
      {"it pushes what follows, one blank apart", 200, {xy, sketch, para},
       "|  ( ) &XY-Skaliert [?139] ( ) &Parallelogramm"},
      {"where not all fit, each is cut where the next begins", 140, {xy, sketch, para},
       "|  ( ) &XY~[?139] ( ) &Parallelogra~|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string row = rowOf(c.width, c.items);
    EXPECT_EQ(row.substr(0, std::string(c.row).size()), c.row) << row;
  }
}

TEST(RenderRow, AControlCharacterInATextTakesItsCellAsAQuestionMark) {
  const std::string row = rowOf(200, {{ControlKind::staticText, "Bild sc\x1b]0;T\x07" "an.tif", 8, 120, 8}});
  EXPECT_NE(row.find("Bild sc?]0;T?an.tif"), std::string::npos) << row;
}

TEST(RenderRow, AGroupFrameStopsACaption) {
  const Item group{ControlKind::groupBox, "Art", 4, 60, 24};
  const std::string row = rowOf(200, {{ControlKind::checkBox, "Ziel Beschriften", 8, 30, 8}}, &group);
  EXPECT_EQ(row.substr(0, 17), "| |[ ] Ziel Bes~|") << row;
}

} // namespace

namespace {

// List lines that do not fit: a path loses its middle, words go from the end, a number is never
// shown cut.
TEST(FitText, CutsPathsInTheMiddleAndNeverANumber) {
  struct Case {
    const char* name;
    const char* text;
    int cells;
    const char* shown;
  };
  const Case cases[] = {
      {"a text that fits stays whole", "20 Punktpaare", 13, "20 Punktpaare"},
      {"a path keeps its file name", "Bild /home/karten/blatt12/scan.tif", 24, "Bild /home...12/scan.tif"},
      {"a relative path with blanks, cut at its word", "Bild Karten der Landes/Blatt 12/scan.tif", 30,
       "Bild Karten der Lan...scan.tif"},
      {"a value that does not fit goes with its label", "Verbesserungssumme ds:    0.0000    ds²: 25.354637",
       40, "Verbesserungssumme ds:    0.0000~"},
      {"a number alone is marked, not cut", "3520100.00", 6, "######"},
      {"a word alone is cut", "Transformationstyp:", 8, "Transfo~"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shown = cadhost::dialogs::fitText(c.text, c.cells);
    EXPECT_EQ(shown, c.shown);
    EXPECT_LE(static_cast<int>(shown.size()), c.cells);
  }
}

} // namespace

namespace {

// On a terminal the highlight's switches are the only sequences: a caption's own bytes
// (a drawing's image path, say) are shown escaped, inside and outside the highlight.
TEST(PictureText, OnlyTheHighlightReachesTheTerminalAsASequence) {
  Picture picture;
  picture.rows = {"\x1b]0;x\x07 Bild \xDC\x81 \x1b[2J"};
  picture.highlights = {{0, 12, 15}};
  EXPECT_EQ(pictureText(picture, true),
            "\\x1B]0;x\\x07 Bild \x1b[7m\xC3\x9C\\u0081 \\x1B\x1b[27m[2J\n");
  EXPECT_EQ(pictureText(picture, false), picture.rows[0] + "\n"); // the script's transcript sanitises later
}

} // namespace
