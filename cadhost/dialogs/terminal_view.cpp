// showWindow: a dialog's drawing in the transcript, fitted to the terminal it is shown on.
#include "cadhost/io/console.h"
#include "cadhost/dialogs/render.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cadhost::dialogs {
namespace {

// What the keys do, under a dialog drawn on a terminal; the short form where rows are few.
constexpr std::string_view kKeys =
    "Keys: letter = the control with that &letter   Tab, Shift+Tab = next, previous control\n"
    "      arrows = choose   Space = check, click   Enter = default button   Esc = cancel\n"
    "      in a list: Space clicks the row, Enter double-clicks the selected row\n"
    "Shown: the focus in reverse video, {caption} disabled, * a selected row\n";
constexpr std::string_view kShortKeys =
    "Keys: letter = &letter  Tab, Shift+Tab = move  arrows = choose  Space = click\n"
    "      Enter = default button, in a list the selected row  Esc = cancel\n";

// A wide terminal spreads the dialog up to twice its width, so that captions and list lines
// have room; a narrow one shows a part of it.
constexpr int kWidestScale = 200;
constexpr int kAround = 2; // cells around the focused control shown with it where there is room
constexpr char kRowsLeftOut = '~'; // fills the row between two stretches of the picture shown

struct TerminalSize {
  int rows = 0, columns = 0; // 0 where the terminal does not tell
};

TerminalSize terminalSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_row, size.ws_col};
}

// Rows the text takes on a terminal that many columns wide (0: lines are not wrapped).
int rowsOf(std::string_view utf8, int columns) {
  int rows = 0, characters = 0;
  for (const char c : utf8) {
    if (c == '\n') {
      rows += columns > 0 && characters > columns ? (characters + columns - 1) / columns : 1;
      characters = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++characters;
    }
  }
  return rows;
}

// The first cell of a view of size view on total cells that shows [from, to] (or at least
// [mustFrom, mustTo] when the whole does not fit), moved as little as possible from start.
int follow(int start, int view, int total, int from, int to, int mustFrom, int mustTo) {
  if (to - from + 1 > view) {
    from = mustFrom;
    to = std::min(mustTo, mustFrom + view - 1);
  }
  if (from < start) start = from;
  if (to > start + view - 1) start = to - view + 1;
  return std::clamp(start, 0, std::max(0, total - view));
}

const Control* focusedControl(const Window& window) {
  if (window.focus < 0 || window.focus >= static_cast<int>(window.controls.size())) return nullptr;
  return &window.controls[static_cast<std::size_t>(window.focus)];
}

// "#1011 button "< &Bild wählen"", in Latin-1.
std::string focusState(const Window& window) {
  const Control* c = focusedControl(window);
  if (c == nullptr) return "none";
  std::string state = stateOf(window, *c);
  constexpr std::string_view kFocused = " focused";
  if (state.ends_with(kFocused)) state.erase(state.size() - kFocused.size());
  // Rows count from 0 here, as in "selected" and in the dialog lines of a script.
  if (c->kind == ControlKind::listView && !c->rows.empty())
    state += ", at row " + std::to_string(std::min(c->caretRow, static_cast<int>(c->rows.size()) - 1));
  return state;
}

// The focus line, one row of the terminal: where the picture is shown in part, which part,
// then the control with the focus (its description cut where the row ends).
std::string focusLine(const Window& window, const std::string& shownPart, int columns) {
  std::string state = focusState(window);
  const std::string lead = shownPart.empty() ? "Focus: " : shownPart + "  Focus: ";
  const int room = columns - static_cast<int>(lead.size());
  if (columns > 0 && static_cast<int>(state.size()) > room) state = room > 1 ? state.substr(0, static_cast<std::size_t>(room - 1)) + "~" : "";
  return lead + state;
}

bool empty(const std::string& row) { return row.find_first_not_of(" |") == std::string::npos; }

// The picture without its empty rows, its focus moved with the rows that stay. A row that
// holds the focus stays, and so does the last row (the frame). newRow maps each row of the
// whole picture to its row here, -1 for a row left out.
struct Compacted {
  Picture picture;
  std::vector<int> newRow;
  // The first row here at or below row r of the whole, and the last at or above it.
  int atOrBelow(int r) const {
    for (int i = std::max(r, 0); i < static_cast<int>(newRow.size()); ++i)
      if (newRow[static_cast<std::size_t>(i)] >= 0) return newRow[static_cast<std::size_t>(i)];
    return static_cast<int>(picture.rows.size()) - 1;
  }
  int atOrAbove(int r) const {
    for (int i = std::min(r, static_cast<int>(newRow.size()) - 1); i >= 0; --i)
      if (newRow[static_cast<std::size_t>(i)] >= 0) return newRow[static_cast<std::size_t>(i)];
    return 0;
  }
};

Compacted compacted(Picture picture) {
  Compacted out;
  out.newRow.assign(picture.rows.size(), -1);
  for (std::size_t r = 0; r < picture.rows.size(); ++r) {
    const bool focus = std::any_of(picture.highlights.begin(), picture.highlights.end(),
                                   [&](const Picture::Span& s) { return s.row == static_cast<int>(r); });
    if (!focus && r + 1 < picture.rows.size() && empty(picture.rows[r])) continue;
    out.newRow[r] = static_cast<int>(out.picture.rows.size());
    out.picture.rows.push_back(std::move(picture.rows[r]));
  }
  out.picture.highlights = std::move(picture.highlights);
  for (auto& span : out.picture.highlights) span.row = out.newRow[static_cast<std::size_t>(span.row)];
  return out;
}

// The cells the view should show: want, the focused control as drawn with what is around it;
// must, at least the cells of the focus (a list's cursor row) where want does not fit.
struct FocusArea {
  Cells want, must;
};

FocusArea focusArea(const Window& window, const Grid& grid, const Picture& picture, const Compacted* compact) {
  const int width = picture.width(), height = static_cast<int>(picture.rows.size());
  const Control* c = focusedControl(window);
  if (c == nullptr) return {{0, 0, width - 1, height - 1}, {0, 0, width - 1, height - 1}};
  Cells cells = cellsOfControl(grid, *c);
  if (compact) {
    cells.top = compact->atOrBelow(cells.top);
    cells.bottom = std::max(cells.top, compact->atOrAbove(cells.bottom));
  }
  Cells must = cells;
  bool first = true;
  for (const auto& span : picture.highlights) {
    if (first) must = {span.from, span.row, span.to, span.row};
    must = {std::min(must.left, span.from), std::min(must.top, span.row), std::max(must.right, span.to),
            std::max(must.bottom, span.row)};
    first = false;
  }
  // The whole control as drawn (a caption may run on past its cells), and what is around it
  // where there is room: the label or heading above, the frame.
  const Cells drawn{std::min(cells.left, must.left), std::min(cells.top, must.top), std::max(cells.right, must.right),
                    std::max(cells.bottom, must.bottom)};
  const Cells want{std::max(0, drawn.left - kAround), std::max(0, drawn.top - kAround),
                   std::min(width - 1, drawn.right + kAround), std::min(height - 1, drawn.bottom + kAround)};
  return {want, must};
}

// A stretch of rows of the picture that a view shows.
struct Stretch {
  int first, count;
};

// The cells of the list that the dialog's code wrote last since the window was drawn (a fit's
// results, say), in the rows of the picture as shown; none when no list was written.
std::optional<Cells> writtenList(const Window& window, const Grid& grid, const Compacted* compact) {
  if (window.listWritten < 0 || window.listWritten >= static_cast<int>(window.controls.size())) return std::nullopt;
  Cells cells = cellsOfControl(grid, window.controls[static_cast<std::size_t>(window.listWritten)]);
  if (compact) {
    cells.top = compact->atOrBelow(cells.top);
    cells.bottom = std::max(cells.top, compact->atOrAbove(cells.bottom));
  }
  return cells;
}

// The rows a view of viewRows rows shows: the focus (want, at least must) and, when the dialog's
// code has just written a list, that list too: in one stretch where both fit, else in two, one
// row between them marking the rows left out. viewTop is the first row of the focus's stretch,
// moved as little as possible.
std::vector<Stretch> rowStretches(int& viewTop, int viewRows, int height, const Cells& want, const Cells& must,
                                  const std::optional<Cells>& written) {
  if (written) {
    const int from = std::min(must.top, written->top), to = std::max(must.bottom, written->bottom);
    if (to - from + 1 <= viewRows) {
      viewTop = follow(viewTop, viewRows, height, std::min(want.top, from), std::max(want.bottom, to), from, to);
      return {{viewTop, viewRows}};
    }
    // Too far apart for one stretch, so they are at least a row apart in two.
    const int listRows = written->bottom - written->top + 1;
    const int focusRows = viewRows - listRows - 1;
    if (focusRows >= must.bottom - must.top + 1) {
      viewTop = follow(viewTop, focusRows, height, want.top, want.bottom, must.top, must.bottom);
      const Stretch focus{viewTop, focusRows}, list{written->top, listRows};
      if (must.top < written->top) return {focus, list};
      return {list, focus};
    }
  }
  viewTop = follow(viewTop, viewRows, height, want.top, want.bottom, must.top, must.bottom);
  return {{viewTop, viewRows}};
}

void showOnTerminal(Window& window) {
  forgetResizes(); // a resize from here on draws again
  const TerminalSize size = terminalSize();
  const DialogTemplate& t = *window.source;
  int scale = kActualSize;
  if (size.columns > 0 && t.width > 0)
    scale = std::clamp((size.columns - 1 - kFrameColumns) * kUnitsPerColumn * kActualSize / t.width, kActualSize,
                       kWidestScale); // a column stays for the cursor
  Grid grid = gridFor(window, scale);
  Picture picture = drawPicture(window, grid);
  const std::string states = stateLines(window);
  if (size.rows <= 0) {
    printControl(pictureText(picture, true));
    printLatin1(states + focusLine(window, {}, 0) + "\n");
    print(kKeys);
    return;
  }
  int height = static_cast<int>(picture.rows.size());
  const int width = picture.width();
  const int room = size.rows - 1; // one row stays for the cursor
  const int statesRows = rowsOf(latin1ToUtf8(states), size.columns);
  const std::string_view keys = height + 1 + rowsOf(kKeys, size.columns) <= room ? kKeys : kShortKeys;
  const int keyRows = rowsOf(keys, size.columns);
  const bool withStates = height + 1 + keyRows + statesRows <= room;
  // Rows left over on a tall terminal go to lists that hold more than they show.
  if (const int spare = room - (height + 1 + keyRows + (withStates ? statesRows : 0)); spare > 0) {
    Grid taller = grid;
    growLists(taller, window, spare);
    if (taller.breaks.size() > grid.breaks.size()) {
      grid = std::move(taller);
      picture = drawPicture(window, grid);
      height = static_cast<int>(picture.rows.size());
    }
  }
  const int viewRows = std::max(1, room - 1 - keyRows);
  const int viewColumns = size.columns > 1 ? size.columns - 1 : width;

  // The compact form: rows with nothing in them but blanks and upright frames are left out
  // (the empty rows of lists among them), and the rest scrolls with the focus if need be.
  std::optional<Compacted> compact;
  if (height > viewRows) {
    compact = compacted(std::move(picture));
    picture = std::move(compact->picture);
    height = static_cast<int>(picture.rows.size());
  }
  Crop crop;
  std::vector<Stretch> stretches{{0, height}};
  std::string shownPart;
  if (height > viewRows || width > viewColumns) {
    const Compacted* rowsOf = compact ? &*compact : nullptr;
    const auto [want, must] = focusArea(window, grid, picture, rowsOf);
    if (height > viewRows) {
      stretches = rowStretches(window.viewTop, viewRows, height, want, must, writtenList(window, grid, rowsOf));
      shownPart = "[rows ";
      for (std::size_t i = 0; i < stretches.size(); ++i)
        shownPart += (i > 0 ? ", " : "") + std::to_string(stretches[i].first + 1) + "-" +
                     std::to_string(stretches[i].first + stretches[i].count);
      shownPart += " of " + std::to_string(height) + "]";
    }
    if (width > viewColumns) {
      window.viewLeft = follow(window.viewLeft, viewColumns, width, want.left, want.right, must.left, must.right);
      crop.firstColumn = window.viewLeft;
      crop.columnCount = viewColumns;
      shownPart += "[columns " + std::to_string(crop.firstColumn + 1) + "-" +
                   std::to_string(crop.firstColumn + viewColumns) + " of " + std::to_string(width) + "]";
    }
  }
  std::string shown;
  for (const Stretch& stretch : stretches) {
    if (!shown.empty()) shown += std::string(static_cast<std::size_t>(std::min(width, viewColumns)), kRowsLeftOut) + "\n";
    crop.firstRow = stretch.first;
    crop.rowCount = stretch.count;
    shown += pictureText(picture, true, crop);
  }
  const std::string focus = focusLine(window, shownPart, size.columns > 1 ? viewColumns : 0);
  printControl(shown);
  printLatin1((withStates ? states : std::string()) + focus + "\n");
  print(keys);
}

} // namespace

void showWindow(Window& window) {
  if (outputMidLine()) print("\n");
  if (inputSource() == InputSource::terminal && window.drawings > 0 && !window.handlerRan)
    printControl("\x1b[H\x1b[2J");
  if (plainTranscript()) {
    // No one reads this drawing: the dialog's last state is drawn once as it closes.
  } else if (inputSource() != InputSource::terminal) {
    printLatin1(renderWindow(window));
  } else {
    showOnTerminal(window);
  }
  ++window.drawings;
  window.handlerRan = false;
  window.listWritten = -1;
}

} // namespace cadhost::dialogs
