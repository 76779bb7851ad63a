// The window messages and calls the module sends to dialog controls: list view, list box,
// buttons, texts, enabling. A handle that names no live control does nothing and returns 0.
#include "cadhost/dialogs/actions.h"
#include "cadhost/dialogs/window.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using namespace cadhost::dialogs;

constexpr int kBstChecked = 1;
constexpr int kDefaultColumnWidth = 60;

// Building a std::string from a null pointer is undefined, so null becomes the empty string here.
std::string textOf(LPCSTR text) { return text ? std::string(text) : std::string(); }

// Copies text into a caller's buffer of size bytes (0: size unknown), always terminated.
LRESULT copyOut(const std::string& text, LPSTR buffer, int size) {
  if (buffer == nullptr) return 0;
  std::size_t n = text.size();
  // One byte is kept for the terminator: "Layers" into a buffer of 5 copies "Laye" and returns 4.
  if (size > 0) n = std::min(n, static_cast<std::size_t>(size) - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<LRESULT>(n);
}

// The caller must have checked row against the list. Selecting in a single-selection list clears
// the other rows first; deselecting touches this row alone.
void select(Control& list, int row, bool on) {
  if (on && list.singleSelection())
    for (auto& r : list.rows) r.selected = false;
  list.rows[static_cast<std::size_t>(row)].selected = on;
}

LRESULT listViewMessage(Control& c, UINT message, WPARAM wParam, LPARAM lParam) {
  const int count = static_cast<int>(c.rows.size());
  switch (message) {
  case LVM_GETITEMCOUNT: return count;
  case LVM_DELETEALLITEMS:
    c.rows.clear();
    c.caretRow = 0;
    return TRUE;
  case LVM_INSERTCOLUMNA: {
    const auto* col = reinterpret_cast<const LVCOLUMNA*>(lParam);
    if (col == nullptr) return -1;
    // An index past the end appends: with 3 columns, 9 becomes 3, and the index really used is
    // returned.
    const int at = std::clamp(static_cast<int>(wParam), 0, static_cast<int>(c.columns.size()));
    ListViewColumn column;
    column.widthPixels = (col->mask & LVCF_WIDTH) ? col->cx : kDefaultColumnWidth;
    if (col->mask & LVCF_TEXT) column.heading = textOf(col->pszText);
    c.columns.insert(c.columns.begin() + at, std::move(column));
    return at;
  }
  case LVM_INSERTITEMA: {
    const auto* item = reinterpret_cast<const LVITEMA*>(lParam);
    // Inserting creates a whole row from its item text; the texts of further columns follow with
    // LVM_SETITEMA.
    if (item == nullptr || item->iSubItem != 0) return -1;
    const int at = std::clamp(item->iItem, 0, count);
    ListViewRow row;
    row.cells.push_back((item->mask & LVIF_TEXT) ? textOf(item->pszText) : std::string());
    c.rows.insert(c.rows.begin() + at, std::move(row));
    // Done after the insertion, because select addresses the row by its new index.
    if ((item->mask & LVIF_STATE) && (item->stateMask & LVIS_SELECTED))
      select(c, at, (item->state & LVIS_SELECTED) != 0);
    return at;
  }
  case LVM_SETITEMA: {
    const auto* item = reinterpret_cast<const LVITEMA*>(lParam);
    if (item == nullptr || item->iItem < 0 || item->iItem >= count || item->iSubItem < 0) return FALSE;
    // Cells exist for the columns the list has (at least the item text).
    if (item->iSubItem >= std::max<int>(1, static_cast<int>(c.columns.size()))) return FALSE;
    auto& row = c.rows[static_cast<std::size_t>(item->iItem)];
    if (item->mask & LVIF_TEXT) {
      // A new row has one cell and grows on demand: setting column 3 makes 4 cells, with 1 and 2
      // empty.
      if (row.cells.size() <= static_cast<std::size_t>(item->iSubItem))
        row.cells.resize(static_cast<std::size_t>(item->iSubItem) + 1);
      row.cells[static_cast<std::size_t>(item->iSubItem)] = textOf(item->pszText);
    }
    if ((item->mask & LVIF_STATE) && (item->stateMask & LVIS_SELECTED))
      select(c, item->iItem, (item->state & LVIS_SELECTED) != 0);
    return TRUE;
  }
  case LVM_GETITEMSTATE: {
    const int row = static_cast<int>(wParam);
    if (row < 0 || row >= count) return 0;
    UINT state = c.rows[static_cast<std::size_t>(row)].selected ? LVIS_SELECTED : 0;
    if (row == c.caretRow) state |= LVIS_FOCUSED;
    // lParam is the mask of wanted bits, so a caller asking for LVIS_SELECTED does not see the
    // cursor bit.
    return static_cast<LRESULT>(state & static_cast<UINT>(lParam));
  }
  case LVM_SETITEMSTATE: {
    const auto* item = reinterpret_cast<const LVITEMA*>(lParam);
    if (item == nullptr) return FALSE;
    const int row = static_cast<int>(static_cast<INT_PTR>(wParam));
    // Selection is the one state that can be set here; a request for other bits is accepted
    // without effect and does not move the cursor.
    if (!(item->stateMask & LVIS_SELECTED)) return TRUE;
    const bool on = (item->state & LVIS_SELECTED) != 0;
    if (row == -1) { // every row
      // Selecting every row contradicts single selection and is refused; deselecting every row is
      // allowed.
      if (on && c.singleSelection()) return FALSE;
      for (auto& r : c.rows) r.selected = on;
      return TRUE;
    }
    if (row < 0 || row >= count) return FALSE;
    select(c, row, on);
    return TRUE;
  }
  case LVM_GETITEMTEXTA: {
    auto* item = reinterpret_cast<LVITEMA*>(lParam);
    const int row = static_cast<int>(wParam);
    if (item == nullptr || row < 0 || row >= count || item->iSubItem < 0) return 0;
    const auto& cells = c.rows[static_cast<std::size_t>(row)].cells;
    const auto sub = static_cast<std::size_t>(item->iSubItem);
    // The row comes from wParam, the column from the caller's structure. A column without a cell
    // yet reads as empty text.
    return copyOut(sub < cells.size() ? cells[sub] : std::string(), item->pszText, item->cchTextMax);
  }
  default: return 0;
  }
}

LRESULT listBoxMessage(Control& c, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case LB_RESETCONTENT:
    c.lines.clear();
    c.selectedLine = -1;
    return 0;
  case LB_ADDSTRING: // not sorted: lines stand in the order they were added
    c.lines.push_back(textOf(reinterpret_cast<LPCSTR>(lParam)));
    // The zero-based index of the line just added.
    return static_cast<LRESULT>(c.lines.size()) - 1;
  case LB_GETCOUNT: return static_cast<LRESULT>(c.lines.size());
  case LB_GETTEXT: {
    const int line = static_cast<int>(wParam);
    if (line < 0 || line >= static_cast<int>(c.lines.size())) return LB_ERR;
    // LB_GETTEXT carries no buffer size: the caller's buffer must have room for the whole line and
    // its terminator.
    return copyOut(c.lines[static_cast<std::size_t>(line)], reinterpret_cast<LPSTR>(lParam), 0);
  }
  default: return 0;
  }
}

// The messages that change what a list holds (not what is selected in it).
bool changesRows(ControlKind kind, UINT message) {
  switch (kind) {
  case ControlKind::listView:
    return message == LVM_DELETEALLITEMS || message == LVM_INSERTITEMA || message == LVM_SETITEMA;
  case ControlKind::listBox: return message == LB_RESETCONTENT || message == LB_ADDSTRING;
  default: return false;
  }
}

} // namespace

extern "C" {

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const HandleTarget target = resolveHandle(window);
  if (target.window == nullptr) return 0;
  if (message == WM_SETTEXT) return SetWindowTextA(window, reinterpret_cast<LPCSTR>(lParam));
  if (target.control == nullptr) {
    // The dialog itself: WM_COMMAND goes through its message map (low word id, high word code).
    if (message == WM_COMMAND) {
      const int id = static_cast<int>(wParam & 0xFFFF);
      const int code = static_cast<int>(static_cast<std::int16_t>((wParam >> 16) & 0xFFFF));
      sendCommand(*target.window, id, code);
    }
    return 0;
  }
  Control& c = *target.control;
  if (changesRows(c.kind, message)) target.window->listWritten = indexOf(*target.window, c);
  switch (c.kind) {
  case ControlKind::listView: return listViewMessage(c, message, wParam, lParam);
  case ControlKind::listBox: return listBoxMessage(c, message, wParam, lParam);
  case ControlKind::checkBox:
  case ControlKind::radioButton:
    if (message == BM_GETCHECK) return c.checked ? kBstChecked : 0;
    if (message == BM_SETCHECK) c.checked = wParam == static_cast<WPARAM>(kBstChecked);
    return 0;
  default: return 0;
  }
}

// Returns the state before the call, TRUE if the control was disabled. The handle of a dialog
// itself gets FALSE and changes nothing.
BOOL EnableWindow(HWND window, BOOL enable) {
  const HandleTarget target = resolveHandle(window);
  if (target.control == nullptr) return FALSE;
  const BOOL wasDisabled = target.control->enabled ? FALSE : TRUE;
  target.control->enabled = enable != FALSE;
  return wasDisabled;
}

// A live dialog counts as enabled, since the enabled flag belongs to controls.
BOOL IsWindowEnabled(HWND window) {
  const HandleTarget target = resolveHandle(window);
  if (target.window == nullptr) return FALSE;
  return target.control == nullptr || target.control->enabled ? TRUE : FALSE;
}

// An '&' in the text is stored as it is, so a new caption also changes the control's mnemonic.
// Null empties the text.
BOOL SetWindowTextA(HWND window, LPCSTR text) {
  const HandleTarget target = resolveHandle(window);
  if (target.window == nullptr) return FALSE;
  if (target.control) target.control->text = textOf(text);
  else target.window->caption = textOf(text);
  return TRUE;
}

} // extern "C"
