// A shown dialog drawn as text from its template: dialog units onto character cells (column
// x / 4, row y / 8), followed by one line per control with an id that says its state.
#pragma once

#include "cadhost/dialogs/window.h"

#include <string>
#include <vector>

namespace cadhost::dialogs {

// Dialog units in one character cell, across and down.
constexpr int kUnitsPerColumn = 4, kUnitsPerRow = 8;
// The scale of a grid whose columns are x / 4: the dialog at its own size.
constexpr int kActualSize = 100;
// The columns of the dialog's frame, left and right.
constexpr int kFrameColumns = 2;

// How dialog units map onto cells: columns x * scale / 400 (kActualSize is x / 4), rows y / 8
// plus one for each break at or above y. Breaks keep what a group box frames off its frame.
struct Grid {
  int scale = kActualSize;
  std::vector<int> breaks; // y values, ascending
  int column(int x) const { return x * scale / (kUnitsPerColumn * kActualSize); }
  int row(int y) const;
};

// The grid for window with that scale: the breaks its group boxes need.
Grid gridFor(const Window& window, int scale);

// Gives up to rows more rows to the lists of window that hold more than they show, in template
// order, each as many as it lacks.
void growLists(Grid& grid, const Window& window, int rows);

// A drawing: rows of Latin-1 cells, all as wide as the dialog, and the spans shown in reverse
// video on a terminal (the focus).
struct Picture {
  struct Span {
    int row, from, to; // cells, inclusive
  };
  std::vector<std::string> rows;
  std::vector<Span> highlights;
  int width() const { return rows.empty() ? 0 : static_cast<int>(rows.front().size()); }
};

Picture drawPicture(const Window& window, const Grid& grid);

// The cells a control takes in the picture (inclusive); one row for a control drawn on one line.
struct Cells {
  int left, top, right, bottom;
};
Cells cellsOfControl(const Grid& grid, const Control& control);

// The rows [firstRow, firstRow + rowCount) and columns [firstColumn, firstColumn + columnCount)
// of a picture as text (Latin-1), each line ending in '\n'; with escapes, UTF-8 for the terminal
// as it is (printControl): the texts made safe (terminalText), the highlights in reverse video.
// A count below 0 means all.
struct Crop {
  int firstRow = 0, rowCount = -1, firstColumn = 0, columnCount = -1;
};
std::string pictureText(const Picture& picture, bool escapes, const Crop& crop = {});

// The control lines under a drawing: "  #1011 button "< &Bild wählen" focused".
std::string stateLines(const Window& window);
// One control's line, without the indent and the line end.
std::string stateOf(const Window& window, const Control& control);

// The picture of the dialog and its control lines, in Latin-1, each line ending in '\n'.
std::string renderWindow(const Window& window);

// Draws the window into the transcript. On a terminal a drawing after a mere key (focus,
// selection) replaces the one before on a cleared screen; after the dialog's own code ran it is
// drawn below, so that what that code printed stays in sight. With a plain transcript
// nothing is drawn here.
void showWindow(Window& window);

// A caption as shown: "&&" becomes '&', the mnemonic's '&' stays so that it can be seen.
std::string visibleCaption(const std::string& caption);

} // namespace cadhost::dialogs
