#include "cadhost/dialogs/render.h"

#include "cadhost/io/console.h"
#include "cadhost/io/terminal_text.h"
#include "cadhost/dialogs/module_resources.h"
#include "cadhost/dialogs/text_fit.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace cadhost::dialogs {
namespace {

constexpr char kCut = '~';         // marks text cut at the edge of its room
constexpr int kPixelsPerCell = 6;   // list-view column widths are in pixels
constexpr int kNarrowestColumn = 2; // a list-view column's cells, its gap included
constexpr int kColumnGap = 1;       // the blank after each list-view column
// A list gets a border from this many rows and columns on; a picture a box from kBoxedRows
// rows and kBoxedColumns columns.
constexpr int kBorderedRows = 3, kBorderedColumns = 5;
constexpr int kBoxedRows = 3, kBoxedColumns = 4;
// The smallest drawing of a dialog: room for its frame and a few cells of its caption.
constexpr int kSmallestWidth = 12, kSmallestHeight = 3;
constexpr std::string_view kCloseBox = "[X]";
// Rounds of breaks that gridFor tries before it stops; each round adds one break, and real
// dialogs settle in two or three.
constexpr int kMostBreakRounds = 16;

using Rect = Cells;

// Cells inside the frame: column 1 + x / 4 (times the grid's scale), row 1 + y / 8, and one
// row more below each break; a control ends before the cell that its right or bottom edge
// falls in, so that neighbours do not overlap.
Cells cellsOf(const Grid& grid, const ControlTemplate& t) {
  const int left = 1 + grid.column(t.x), top = 1 + grid.row(t.y);
  return {left, top, std::max(left, grid.column(t.x + t.width)), std::max(top, grid.row(t.y + t.height))};
}

bool multiLine(const Control& c) {
  return c.kind == ControlKind::groupBox || c.kind == ControlKind::listBox ||
         c.kind == ControlKind::listView || c.kind == ControlKind::picture ||
         c.kind == ControlKind::staticText;
}

class Canvas {
public:
  Canvas(int width, int height) : rows_(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), ' ')) {}
  int width() const { return static_cast<int>(rows_.front().size()); }
  int height() const { return static_cast<int>(rows_.size()); }

  // Writes text from (row, col) up to column last; a text that does not fit ends in kCut.
  void put(int row, int col, const std::string& text, int last) {
    if (row < 0 || row >= height()) return;
    last = std::min(last, width() - 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const int at = col + static_cast<int>(i);
      if (at > last) {
        if (at - 1 >= col && at - 1 >= 0) at_(row, at - 1) = kCut;
        return;
      }
      // A control character in a text (an image's name from the file, say) takes its cell as
      // '?': written as it is, it would drive the terminal.
      const auto byte = static_cast<unsigned char>(text[i]);
      if (at >= 0) at_(row, at) = byte < 0x20 || byte == 0x7F ? '?' : text[i];
    }
  }
  void box(const Rect& r, const std::string& title, const std::string& bottomNote = {}) {
    for (int c = r.left; c <= r.right; ++c) {
      set(r.top, c, '-');
      set(r.bottom, c, '-');
    }
    for (int row = r.top; row <= r.bottom; ++row) {
      set(row, r.left, '|');
      set(row, r.right, '|');
    }
    for (int row : {r.top, r.bottom})
      for (int c : {r.left, r.right}) set(row, c, '+');
    if (!title.empty()) put(r.top, r.left + 2, " " + title + " ", r.right - 1);
    if (!bottomNote.empty()) put(r.bottom, r.left + 2, " " + bottomNote + " ", r.right - 1);
  }
  // Marks cells from col to last on row to be shown in reverse video on a terminal.
  void highlight(int row, int col, int last) {
    if (row < 0 || row >= height() || last < col) return;
    spans_.push_back({row, std::max(0, col), std::min(last, width() - 1)});
  }
  bool blank(int row, int from, int to) const {
    if (row < 0 || row >= height()) return false;
    for (int c = std::max(0, from); c <= std::min(to, width() - 1); ++c)
      if (rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)] != ' ') return false;
    return true;
  }
  void clear(const Rect& r) {
    for (int row = r.top; row <= r.bottom; ++row)
      for (int c = r.left; c <= r.right; ++c) set(row, c, ' ');
  }
  Picture picture() && {
    Picture p;
    p.rows = std::move(rows_);
    for (const auto& span : spans_) p.highlights.push_back({span.row, span.from, span.to});
    return p;
  }

private:
  char& at_(int row, int col) { return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]; }
  void set(int row, int col, char c) {
    if (row >= 0 && row < height() && col >= 0 && col < width()) at_(row, col) = c;
  }
  struct Span {
    int row, from, to;
  };
  std::vector<std::string> rows_;
  std::vector<Span> spans_;
};

// A picture too small for a box is drawn as its label on one line.
bool boxedPicture(const Rect& r) { return r.bottom - r.top >= kBoxedRows - 1 && r.right - r.left >= kBoxedColumns - 1; }

bool drawnOnOneLine(const Grid& grid, const Control& c) {
  if (c.kind == ControlKind::picture) return !boxedPicture(cellsOf(grid, *c.source));
  return !multiLine(c);
}

// Which controls stop a one-line control's text on its row.
enum class Stops {
  everything, // any control to its right, and the frames of group boxes
  blocks,     // only group boxes' frames and controls drawn as blocks (lists, texts, boxed
              // pictures): one-line controls are laid out along the row together
};

// The last column a control's text at (row, left) may reach: before the first control to its
// right that stops it on that row, or the dialog's frame.
int rightLimit(const Window& window, const Grid& grid, const Control& self, int row, int left, int frameRight,
               Stops stops) {
  int last = frameRight;
  for (const auto& other : window.controls) {
    if (&other == &self || (stops == Stops::blocks && drawnOnOneLine(grid, other))) continue;
    const Rect r = cellsOf(grid, *other.source);
    const int bottom = multiLine(other) ? r.bottom : r.top;
    if (row < r.top || row > bottom) continue;
    if (other.kind == ControlKind::groupBox) {
      for (int edge : {r.left, r.right})
        if (edge > left) last = std::min(last, edge - 1);
    } else if (r.left > left) {
      last = std::min(last, r.left - 1);
    }
  }
  return last;
}

// A cell's text in exactly cells characters.
std::string fit(const std::string& text, int cells) {
  if (cells <= 0) return {};
  const std::string shown = fitText(text, cells);
  return shown + std::string(static_cast<std::size_t>(cells) - shown.size(), ' ');
}

std::string trimRight(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// Words of a text wrapped into lines of at most width characters; "\n" breaks a line.
std::vector<std::string> wrap(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string paragraph = text.substr(start, end - start);
    std::string line;
    std::size_t i = 0;
    while (i < paragraph.size()) {
      const std::size_t space = std::min(paragraph.find(' ', i), paragraph.size());
      const std::string word = paragraph.substr(i, space - i);
      if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
        lines.push_back(line);
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
      i = space + 1;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The cells each column of a list view gets in width cells, its gap after it included.
// Columns keep their widths, widened to show their texts whole, where the room allows; else
// each gets what its texts need, and if even that is too much, a share of the room.
std::vector<int> columnCells(const Control& c, int width) {
  std::vector<int> natural, need;
  for (std::size_t i = 0; i < c.columns.size(); ++i) {
    natural.push_back(std::max(kNarrowestColumn, c.columns[i].widthPixels / kPixelsPerCell));
    std::size_t longest = trimRight(c.columns[i].heading).size();
    for (const auto& row : c.rows)
      if (i < row.cells.size()) longest = std::max(longest, trimRight(row.cells[i]).size());
    need.push_back(static_cast<int>(longest) + kColumnGap);
  }
  const auto sum = [](const std::vector<int>& v) { int t = 0; for (int x : v) t += x; return t; };
  std::vector<int> cells;
  for (std::size_t i = 0; i < natural.size(); ++i) cells.push_back(std::max(natural[i], need[i]));
  if (sum(cells) > width) {
    cells = need;
    const int total = sum(need);
    if (total > width) {
      for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = std::max(kNarrowestColumn, need[i] * width / total);
    } else {
      // The room left is shared out a cell at a time among the columns still narrower than
      // their own width, so that the columns stand apart as in the dialog.
      for (int left = width - total; left > 0;) {
        bool gave = false;
        for (std::size_t i = 0; i < cells.size() && left > 0; ++i)
          if (cells[i] < natural[i]) {
            ++cells[i];
            --left;
            gave = true;
          }
        if (!gave) break;
      }
    }
  }
  if (cells.empty()) cells.push_back(width);
  return cells;
}

// A list has a border where its cells leave room inside for it.
bool bordered(const Rect& r) { return r.bottom - r.top >= kBorderedRows - 1 && r.right - r.left >= kBorderedColumns - 1; }

Rect innerCells(const Rect& r, bool border) { return border ? Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1} : r; }

// "rows 3-10 of 20" (noun "rows" or "lines") under a list that shows a part of what it holds.
std::string shownPartNote(const char* noun, int first, int shown, int count) {
  return std::string(noun) + " " + std::to_string(first + 1) + "-" + std::to_string(std::min(count, first + shown)) +
         " of " + std::to_string(count);
}

void drawListView(Canvas& canvas, const Control& c, const Rect& r, bool focused) {
  canvas.clear(r);
  const bool border = bordered(r);
  const Rect inner = innerCells(r, border);
  const int width = inner.right - inner.left + 1 - 1; // one cell marks selected rows
  const int visibleRows = std::max(0, inner.bottom - inner.top); // below the headings
  const std::vector<int> cells = columnCells(c, width);
  const auto line = [&](char mark, const auto& textOf) {
    std::string out(1, mark);
    for (std::size_t i = 0; i < cells.size(); ++i) out += fit(trimRight(textOf(i)), cells[i] - kColumnGap) + " ";
    return out;
  };
  canvas.put(inner.top, inner.left,
             line(' ', [&](std::size_t i) { return i < c.columns.size() ? c.columns[i].heading : std::string(); }),
             inner.right);
  const int count = static_cast<int>(c.rows.size());
  const int first = c.caretRow >= visibleRows ? c.caretRow - visibleRows + 1 : 0;
  for (int k = 0; k < visibleRows && first + k < count; ++k) {
    const auto& row = c.rows[static_cast<std::size_t>(first + k)];
    canvas.put(inner.top + 1 + k, inner.left,
               line(row.selected ? '*' : ' ',
                    [&](std::size_t i) { return i < row.cells.size() ? row.cells[i] : std::string(); }),
               inner.right);
    if (focused && first + k == c.caretRow) canvas.highlight(inner.top + 1 + k, inner.left, inner.right);
  }
  if (focused && count == 0) canvas.highlight(inner.top, inner.left, inner.right);
  std::string note;
  if (count > visibleRows && visibleRows > 0) note = shownPartNote("rows", first, visibleRows, count);
  if (border) canvas.box(r, {}, note);
}

void drawListBox(Canvas& canvas, const Control& c, const Rect& r, bool focused) {
  canvas.clear(r);
  const bool border = bordered(r);
  const Rect inner = innerCells(r, border);
  const int visibleRows = inner.bottom - inner.top + 1;
  const int count = static_cast<int>(c.lines.size());
  const int first = c.selectedLine >= visibleRows ? c.selectedLine - visibleRows + 1 : 0;
  for (int k = 0; k < visibleRows && first + k < count; ++k) {
    const int index = first + k;
    const char mark = index == c.selectedLine ? '*' : ' ';
    const std::string& line = c.lines[static_cast<std::size_t>(index)];
    canvas.put(inner.top + k, inner.left, mark + fitText(line, inner.right - inner.left), inner.right);
    if (focused && index == std::max(c.selectedLine, first)) canvas.highlight(inner.top + k, inner.left, inner.right);
  }
  std::string note;
  if (count > visibleRows) note = shownPartNote("lines", first, visibleRows, count);
  if (border) canvas.box(r, {}, note);
}

// The bitmap's id, with '?' in front when the module has no such bitmap.
std::string pictureLabel(const Window& window, const Control& c) {
  const int id = c.source->bitmapId;
  const bool present = findBitmap(window.resources, id) != nullptr;
  return (present ? "" : "?") + std::to_string(id);
}

void drawBoxedPicture(Canvas& canvas, const Window& window, const Control& c, const Rect& r, bool focused) {
  canvas.clear(r);
  canvas.box(r, {});
  const int middle = r.top + (r.bottom - r.top) / 2;
  canvas.put(middle, r.left + 1, pictureLabel(window, c), r.right - 1);
  if (focused) canvas.highlight(middle, r.left + 1, r.right - 1);
}

std::string controlText(const Control& c) {
  const std::string caption = visibleCaption(c.text);
  const std::string shown = c.enabled ? caption : "{" + caption + "}";
  switch (c.kind) {
  case ControlKind::pushButton: return c.enabled ? "[" + caption + "]" : shown;
  case ControlKind::checkBox: return std::string(c.checked ? "[x] " : "[ ] ") + shown;
  case ControlKind::radioButton: return std::string(c.checked ? "(o) " : "( ) ") + shown;
  default: return shown;
  }
}

std::string kindName(const Control& c) {
  switch (c.kind) {
  case ControlKind::pushButton: return "button";
  case ControlKind::checkBox: return "check box";
  case ControlKind::radioButton: return "radio";
  case ControlKind::groupBox: return "group";
  case ControlKind::staticText: return "text";
  case ControlKind::picture: return "picture";
  case ControlKind::listBox: return "list box";
  case ControlKind::listView: return "list";
  }
  return "control";
}

std::string stateLine(const Window& window, const Control& c) {
  std::string line = "#" + std::to_string(c.id) + " " + kindName(c);
  switch (c.kind) {
  case ControlKind::listView: {
    line += ", " + std::to_string(c.rows.size()) + " rows";
    std::string selected;
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      if (c.rows[i].selected) selected += (selected.empty() ? "" : ",") + std::to_string(i);
    if (!selected.empty()) line += ", selected " + selected;
    break;
  }
  case ControlKind::listBox:
    line += ", " + std::to_string(c.lines.size()) + " lines";
    if (c.selectedLine >= 0) line += ", selected " + std::to_string(c.selectedLine);
    break;
  case ControlKind::picture:
    line += " " + std::to_string(c.source->bitmapId);
    if (c.reportsClicks()) line += ", clickable";
    break;
  default:
    line += " \"" + visibleCaption(c.text) + "\"";
    if (c.kind == ControlKind::checkBox || c.kind == ControlKind::radioButton)
      line += c.checked ? " checked" : " clear";
    if (c.isDefaultButton()) line += " default";
    if (c.reportsClicks()) line += ", clickable";
  }
  if (!c.enabled) line += " disabled";
  if (window.focus == indexOf(window, c)) line += " focused";
  return line;
}

} // namespace

std::string visibleCaption(const std::string& caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] == '&') ++i;
    out += caption[i];
  }
  return out;
}

namespace {

// A control drawn on one line: where its template puts it and what it shows.
struct OneLine {
  const Control* control;
  int row, left, right, limit;
  std::string text;
};

std::string oneLineText(const Window& window, const Grid& grid, const Control& c) {
  if (c.kind != ControlKind::picture) return controlText(c);
  const Rect r = cellsOf(grid, *c.source);
  const std::string label = pictureLabel(window, c);
  const bool room = static_cast<int>(label.size()) + 2 <= r.right - r.left + 1;
  return room ? "[" + label + "]" : label;
}

// The one-line controls of a row between the same two limits are laid out together: a caption
// longer than its control's width runs on into the free cells after it and pushes the controls
// after it to the right, one blank apart, as long as the last still fits before the limit.
// Where they do not all fit, each is cut where the next one begins.
void drawOneLineControls(Canvas& canvas, const Window& window, const Grid& grid, int frameRight) {
  std::vector<OneLine> items;
  for (const auto& c : window.controls) {
    if (!drawnOnOneLine(grid, c)) continue;
    const Rect r = cellsOf(grid, *c.source);
    items.push_back({&c, r.top, r.left, r.right, rightLimit(window, grid, c, r.top, r.left, frameRight, Stops::blocks),
                     oneLineText(window, grid, c)});
  }
  std::stable_sort(items.begin(), items.end(), [](const OneLine& a, const OneLine& b) {
    return a.row != b.row ? a.row < b.row : a.limit != b.limit ? a.limit < b.limit : a.left < b.left;
  });
  const auto width = [](const std::string& text) { return static_cast<int>(text.size()); };
  for (std::size_t first = 0; first < items.size();) {
    std::size_t end = first;
    while (end < items.size() && items[end].row == items[first].row && items[end].limit == items[first].limit) ++end;
    std::vector<int> starts;
    int previousEnd = -1;
    bool previousMoved = false; // pushed, or longer than its control: keep a blank after it
    bool fits = true;
    for (std::size_t i = first; i < end; ++i) {
      const OneLine& item = items[i];
      const int start = item.left > previousEnd + (previousMoved ? 1 : 0) ? item.left : previousEnd + 2;
      starts.push_back(start);
      previousEnd = start + width(item.text) - 1;
      previousMoved = start > item.left || previousEnd > item.right;
      fits = fits && previousEnd <= item.limit;
    }
    for (std::size_t i = first; i < end; ++i) {
      const OneLine& item = items[i];
      int start = item.left, last = item.limit;
      if (fits) {
        start = starts[i - first];
      } else if (i + 1 < end && items[i + 1].left > item.left) {
        last = std::min(last, items[i + 1].left - 1);
      }
      canvas.put(item.row, start, item.text, last);
      if (window.focus == indexOf(window, *item.control))
        canvas.highlight(item.row, start, std::min(last, start + width(item.text) - 1));
    }
    first = end;
  }
}

} // namespace

int Grid::row(int y) const {
  const auto below = std::upper_bound(breaks.begin(), breaks.end(), y) - breaks.begin();
  return y / kUnitsPerRow + static_cast<int>(below);
}

Grid gridFor(const Window& window, int scale) {
  Grid grid;
  grid.scale = scale;
  // A control that a group box frames but that lands on the box's top or bottom row gets a row
  // of its own: a break below the top or above the bottom frame. Each break can only move
  // frames apart, so a few rounds settle it.
  const auto inside = [](const ControlTemplate& inner, const ControlTemplate& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
  };
  for (int round = 0; round < kMostBreakRounds; ++round) {
    int wanted = -1;
    for (const auto& group : window.controls) {
      if (group.kind != ControlKind::groupBox) continue;
      const ControlTemplate& g = *group.source;
      const Rect frame = cellsOf(grid, g);
      for (const auto& c : window.controls) {
        if (&c == &group || !inside(*c.source, g)) continue;
        const ControlTemplate& t = *c.source;
        const Rect r = cellsOf(grid, t);
        const bool oneLine = drawnOnOneLine(grid, c);
        const int bottom = oneLine ? r.top : r.bottom;
        const int bottomEdge = oneLine ? t.y : t.y + t.height;
        if (r.top <= frame.top && t.y > g.y) wanted = t.y;
        else if (bottom >= frame.bottom && bottomEdge < g.y + g.height) wanted = g.y + g.height;
        if (wanted >= 0) break;
      }
      if (wanted >= 0) break;
    }
    if (wanted < 0) break;
    grid.breaks.insert(std::upper_bound(grid.breaks.begin(), grid.breaks.end(), wanted), wanted);
  }
  return grid;
}

void growLists(Grid& grid, const Window& window, int rows) {
  for (const auto& c : window.controls) {
    if (rows <= 0) break;
    if (c.kind != ControlKind::listView && c.kind != ControlKind::listBox) continue;
    const ControlTemplate& t = *c.source;
    const Rect r = cellsOf(grid, t);
    // Rows inside the border; a list view's headings take one of them.
    const int shown = r.bottom - r.top - 1 - (c.kind == ControlKind::listView ? 1 : 0);
    const int held = static_cast<int>(c.kind == ControlKind::listView ? c.rows.size() : c.lines.size());
    const int more = std::min(rows, held - shown);
    if (more <= 0 || t.height < 2) continue;
    // Just above its bottom edge: it moves down what lies below the list, and the list's end.
    const int at = t.y + t.height - 1;
    grid.breaks.insert(std::upper_bound(grid.breaks.begin(), grid.breaks.end(), at), static_cast<std::size_t>(more), at);
    rows -= more;
  }
}

Picture drawPicture(const Window& window, const Grid& grid) {
  const DialogTemplate& t = *window.source;
  const int width = grid.column(t.width) + kFrameColumns, height = grid.row(t.height) + 2; // with the frame
  Canvas canvas(std::max(width, kSmallestWidth), std::max(height, kSmallestHeight));
  const Rect frame{0, 0, canvas.width() - 1, canvas.height() - 1};
  canvas.box(frame, {});
  const int closeBox = frame.right - static_cast<int>(kCloseBox.size());
  canvas.put(0, 2, " " + visibleCaption(window.caption) + " ", closeBox - 1);
  if (t.style & WS_SYSMENU) canvas.put(0, closeBox, std::string(kCloseBox), frame.right - 1);
  // Group boxes lie under the controls they frame.
  for (const auto& c : window.controls)
    if (c.kind == ControlKind::groupBox)
      canvas.box(cellsOf(grid, *c.source), c.enabled ? visibleCaption(c.text) : "{" + visibleCaption(c.text) + "}");
  for (const auto& c : window.controls) {
    const Rect r = cellsOf(grid, *c.source);
    const bool focused = window.focus == indexOf(window, c);
    switch (c.kind) {
    case ControlKind::listView: drawListView(canvas, c, r, focused); break;
    case ControlKind::listBox: drawListBox(canvas, c, r, focused); break;
    case ControlKind::picture:
      if (boxedPicture(r)) drawBoxedPicture(canvas, window, c, r, focused);
      break;
    case ControlKind::staticText: {
      const int last = rightLimit(window, grid, c, r.top, r.left, frame.right - 1, Stops::everything);
      const auto lines = wrap(controlText(c), std::max(1, last - r.left + 1));
      // A text longer than its rows runs on into rows below that are still empty.
      for (std::size_t k = 0; k < lines.size(); ++k) {
        const int row = r.top + static_cast<int>(k);
        if (row > r.bottom && (row >= frame.bottom || !canvas.blank(row, r.left, last))) break;
        canvas.put(row, r.left, lines[k], last);
      }
      break;
    }
    default: break;
    }
  }
  drawOneLineControls(canvas, window, grid, frame.right - 1);
  return std::move(canvas).picture();
}

std::string pictureText(const Picture& picture, bool escapes, const Crop& crop) {
  const int rowCount = static_cast<int>(picture.rows.size());
  const int first = std::clamp(crop.firstRow, 0, rowCount);
  const int end = crop.rowCount < 0 ? rowCount : std::min(rowCount, first + crop.rowCount);
  const int left = std::max(0, crop.firstColumn);
  std::string out;
  for (int r = first; r < end; ++r) {
    const std::string& whole = picture.rows[static_cast<std::size_t>(r)];
    std::string line = static_cast<std::size_t>(left) >= whole.size()
                           ? std::string()
                           : whole.substr(static_cast<std::size_t>(left),
                                          crop.columnCount < 0 ? std::string::npos
                                                               : static_cast<std::size_t>(crop.columnCount));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (escapes) {
      // The texts between the reverse-video switches are made safe for the terminal one by one,
      // so that only the switches themselves reach it as sequences. Built from the right so
      // that the columns of earlier spans stay valid.
      const auto shown = [](std::string_view latin1) { return terminalText(latin1ToUtf8(latin1)); };
      std::vector<Picture::Span> here;
      for (const auto& s : picture.highlights)
        if (s.row == r) here.push_back({r, s.from - left, s.to - left});
      std::sort(here.begin(), here.end(), [](const Picture::Span& a, const Picture::Span& b) { return a.from > b.from; });
      std::string built;
      std::size_t rest = line.size();
      for (const auto& s : here) {
        const int from = std::max(0, s.from);
        if (s.to < from || static_cast<std::size_t>(from) >= rest) continue;
        const std::size_t to = std::min(rest, static_cast<std::size_t>(s.to) + 1);
        built = "\x1b[7m" + shown(std::string_view(line).substr(static_cast<std::size_t>(from), to - from)) +
                "\x1b[27m" + shown(std::string_view(line).substr(to, rest - to)) + built;
        rest = static_cast<std::size_t>(from);
      }
      line = shown(std::string_view(line).substr(0, rest)) + built;
    }
    out += line + "\n";
  }
  return out;
}

std::string stateOf(const Window& window, const Control& control) { return stateLine(window, control); }

Cells cellsOfControl(const Grid& grid, const Control& control) {
  Cells r = cellsOf(grid, *control.source);
  if (drawnOnOneLine(grid, control)) r.bottom = r.top;
  return r;
}

std::string stateLines(const Window& window) {
  std::string out;
  for (const auto& c : window.controls)
    if (c.id != -1) out += "  " + stateOf(window, c) + "\n";
  return out;
}

std::string renderWindow(const Window& window) {
  return pictureText(drawPicture(window, gridFor(window, kActualSize)), false) + stateLines(window);
}

} // namespace cadhost::dialogs
