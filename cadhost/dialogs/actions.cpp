/*
 * Turns keys, clicks and row choices into what a Windows dialog would do with them: changes of
 * focus, check marks and selections held in Window, and calls of the dialog's message map
 * handlers. applyAction takes each action and finds its control by id, mnemonic or focus. The
 * helpers change the control's state first and send the message after, so that a handler already
 * sees the new state. Clicks leave through sendCommand or sendNotify, which both end in
 * routeMessage. A false result means the action had no effect, often with a printed note that says
 * why.
 */
#include "cadhost/dialogs/actions.h"

#include "cadhost/io/console.h"
#include "cadhost/dialogs/render.h"

#include <algorithm>
#include <string>

namespace cadhost::dialogs {
namespace {

constexpr int kListSelectionChanged = 1; // LBN_SELCHANGE
constexpr int kListDoubleClicked = 2;    // LBN_DBLCLK

// Takes UTF-8, so Latin-1 captions must go through latin1ToUtf8 before they are put into a note.
void note(const std::string& utf8) { print("  (" + utf8 + ")\n"); }

std::string idText(int id) { return std::to_string(id); }

// A control's caption as the drawing shows it, in quotes, for notes; empty when it has none.
std::string quotedCaption(const Control& c) {
  if (c.text.empty() || c.kind == ControlKind::picture) return {};
  return "\"" + latin1ToUtf8(visibleCaption(c.text)) + "\"";
}

// Labels and group boxes count too, since pressMnemonic passes their letter on to a control after
// them.
bool hasMnemonic(const Control& c) {
  return c.kind != ControlKind::picture && c.kind != ControlKind::listBox && c.kind != ControlKind::listView &&
         mnemonicOf(c.text) != 0;
}

// The letters that do something in this dialog now, in tab order: "b, l, w".
std::string mnemonicsAvailable(const Window& window) {
  // letters keeps the raw Latin-1 bytes for the duplicate test, while out gets the UTF-8 form.
  // "&Load" and "&Layer" together list a single "l".
  std::string letters, out;
  for (const auto& c : window.controls) {
    if (!hasMnemonic(c) || !c.enabled) continue;
    const char letter = latin1Lower(mnemonicOf(c.text));
    if (letters.find(letter) != std::string::npos) continue;
    letters += letter;
    out += (out.empty() ? "" : ", ") + latin1ToUtf8(std::string(1, letter));
  }
  return out;
}

// Walks the dialog's table up to the entry without a handler, which ends it. The first entry that
// matches message, code and id wins and later ones are not tried; the result a handler writes is
// dropped. False tells sendCommand that it may fall back on the default for OK and Cancel.
bool routeMessage(Window& window, UINT message, int code, int id, NMHDR* header) {
  CDialog& dialog = *window.dialog;
  for (const MessageMapEntry* entry = dialog.GetMessageMap(); entry && entry->handler; ++entry) {
    if (entry->message == message && entry->code == code && entry->id == id) {
      // Set before the call, so it already holds while the handler runs.
      window.handlerRan = true;
      LRESULT result = 0;
      entry->handler(dialog, header, &result);
      return true;
    }
  }
  return false;
}

// Unlike sendCommand this has no fallback: a notification without an entry in the map has no
// effect.
void sendNotify(Window& window, Control& control, int code) {
  NMHDR header{control.handle, static_cast<UINT_PTR>(control.id), code};
  routeMessage(window, WM_NOTIFY, code, control.id, &header);
}

// The button types are numbers within the style bits, not separate flags, so they must be masked
// and compared whole. For other check boxes click leaves the mark alone and only the handler can
// change it.
bool automaticCheck(const Control& c) {
  const auto type = c.style() & kButtonTypeMask;
  return type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE;
}
bool automaticRadio(const Control& c) { return (c.style() & kButtonTypeMask) == BS_AUTORADIOBUTTON; }

// One pass checks the given button and clears the rest of its group, so exactly one member ends up
// checked.
void checkRadio(Window& window, Control& radio) {
  for (Control* member : radioGroup(window, radio)) member->checked = member == &radio;
}

// Does nothing for a control that is disabled or takes no focus; the focus then stays where it
// was.
void focusOn(Window& window, Control& control) {
  if (control.focusable() && control.enabled) window.focus = indexOf(window, control);
}

// The controls Tab visits: focusable, enabled, and of a radio group only the checked member
// (or its first enabled one when none is checked).
std::vector<int> tabStops(Window& window) {
  std::vector<int> stops;
  for (auto& c : window.controls) {
    if (!c.focusable() || !c.enabled) continue;
    if (c.kind == ControlKind::radioButton) {
      const auto group = radioGroup(window, c);
      const auto checked = std::find_if(group.begin(), group.end(),
                                        [](const Control* m) { return m->checked && m->enabled; });
      // Every member of the group works out the same stop, and only the member that is the stop
      // adds itself, so a group gives at most one entry. A checked but disabled member does not
      // count, and the first enabled one takes its place.
      const Control* stop = nullptr;
      if (checked != group.end()) {
        stop = *checked;
      } else {
        for (const Control* m : group)
          if (m->enabled) {
            stop = m;
            break;
          }
      }
      if (stop != &c) continue;
    }
    stops.push_back(indexOf(window, c));
  }
  return stops;
}

void moveFocus(Window& window, int step) {
  const auto stops = tabStops(window);
  if (stops.empty()) return;
  const auto at = std::find(stops.begin(), stops.end(), window.focus);
  // When the focus is on no stop, the start is chosen so that one step lands on an end of the
  // list: forward from -1 gives 0, backward from 0 gives the last one.
  int position = at == stops.end() ? (step > 0 ? -1 : 0) : static_cast<int>(at - stops.begin());
  const int count = static_cast<int>(stops.size());
  // The second "+ count" is needed because % keeps the sign in C++: with 4 stops, going back from
  // 0 gives -1 % 4 = -1, then 3.
  position = ((position + step) % count + count) % count;
  window.focus = stops[static_cast<std::size_t>(position)];
}

// Null when there is no focus, when the index lies outside the controls, or when the control has
// been disabled since it got the focus. Callers must test for it.
Control* focused(Window& window) {
  if (window.focus < 0 || window.focus >= static_cast<int>(window.controls.size())) return nullptr;
  Control& c = window.controls[static_cast<std::size_t>(window.focus)];
  return c.enabled ? &c : nullptr;
}

// A row of -1 clears the selection but leaves the cursor row, so the arrows later go on from the
// old place.
void selectOnly(Control& list, int row) {
  for (std::size_t i = 0; i < list.rows.size(); ++i) list.rows[i].selected = static_cast<int>(i) == row;
  if (row >= 0) list.caretRow = row;
}

// A click on a control, as the mouse gives it. Returns false (with a note) when nothing could
// be clicked.
bool click(Window& window, Control& control) {
  // The focus moves before anything is sent, so a handler runs with the clicked control focused.
  focusOn(window, control);
  switch (control.kind) {
  case ControlKind::pushButton:
    sendCommand(window, control.id, BN_CLICKED);
    return true;
  case ControlKind::checkBox:
    // Flipped before the command goes out, so a handler that reads the box gets its new state.
    if (automaticCheck(control)) control.checked = !control.checked;
    sendCommand(window, control.id, BN_CLICKED);
    return true;
  case ControlKind::radioButton:
    if (automaticRadio(control)) checkRadio(window, control);
    sendCommand(window, control.id, BN_CLICKED);
    return true;
  case ControlKind::picture:
  case ControlKind::staticText:
    // Text and pictures that do not report clicks swallow the click, and it still counts as done.
    if (control.reportsClicks()) sendCommand(window, control.id, BN_CLICKED); // STN_CLICKED
    return true;
  case ControlKind::groupBox:
    return true;
  case ControlKind::listView:
    selectOnly(control, -1); // a click on the empty area
    sendNotify(window, control, NM_CLICK);
    return true;
  case ControlKind::listBox:
    return true;
  }
  return true;
}

// Rows count from 0. The range is checked before the focus or the selection changes, so a wrong
// row leaves the dialog as it was.
bool clickRow(Window& window, Control& list, int row, bool twice) {
  const int count = static_cast<int>(list.kind == ControlKind::listView ? list.rows.size()
                                                                        : list.lines.size());
  if (row < 0 || row >= count) {
    note("list " + idText(list.id) + " has no row " + std::to_string(row) + "; it has " +
         std::to_string(count));
    return false;
  }
  focusOn(window, list);
  if (list.kind == ControlKind::listView) {
    selectOnly(list, row);
    sendNotify(window, list, NM_CLICK);
    // The handler of the first click may have ended the dialog; the second message is then held
    // back.
    if (twice && !window.ending) sendNotify(window, list, NM_DBLCLK);
    return true;
  }
  if (list.style() & LBS_NOSEL) return true; // clicks select nothing
  list.selectedLine = row;
  // Without LBS_NOTIFY the line is still selected, but the dialog hears nothing of it.
  if (list.style() & LBS_NOTIFY) {
    sendCommand(window, list.id, kListSelectionChanged);
    if (twice && !window.ending) sendCommand(window, list.id, kListDoubleClicked);
  }
  return true;
}

// Sets the selection without sending any message, unlike clickRow. All rows and limits are checked
// before the first change, so a refused request leaves the old selection whole. An empty list of
// rows clears the selection.
bool selectRows(Control& list, const std::vector<int>& rows) {
  const bool view = list.kind == ControlKind::listView;
  const int count = static_cast<int>(view ? list.rows.size() : list.lines.size());
  for (int row : rows) {
    if (row < 0 || row >= count) {
      note("list " + idText(list.id) + " has no row " + std::to_string(row) + "; it has " +
           std::to_string(count));
      return false;
    }
  }
  // A list box has room for one selectedLine only, so it is treated as single selection whatever
  // its style.
  const bool single = view ? list.singleSelection() : true;
  if (!view && (list.style() & LBS_NOSEL)) {
    note("list " + idText(list.id) + " allows no selection");
    return false;
  }
  if (single && rows.size() > 1) {
    note("list " + idText(list.id) + " allows one selected row only");
    return false;
  }
  if (view) {
    for (auto& r : list.rows) r.selected = false;
    for (int row : rows) list.rows[static_cast<std::size_t>(row)].selected = true;
    // The cursor goes to the row named last, from where the arrows and Space go on: after rows 2,
    // 5 it is at 5.
    if (!rows.empty()) list.caretRow = rows.back();
  } else {
    list.selectedLine = rows.empty() ? -1 : rows.front();
  }
  return true;
}

// The row of the focused list view that Space clicks and Enter double-clicks (the row at its
// cursor, for Enter only once it is selected), or -1: a keyboard has no mouse, so these keys do
// what a click does, at a terminal and in a script alike.
int listRowForKey(Window& window, bool twice) {
  Control* c = focused(window);
  if (c == nullptr || c->kind != ControlKind::listView || c->rows.empty()) return -1;
  // The cursor row may lie outside the rows there are now, so it is brought into range: 7 in a
  // list of three rows becomes 2.
  const int row = std::clamp(c->caretRow, 0, static_cast<int>(c->rows.size()) - 1);
  return !twice || c->rows[static_cast<std::size_t>(row)].selected ? row : -1;
}

// Enter: the selected row of the focused list, else the focused push button, else the default
// button, else IDOK.
bool pressEnter(Window& window) {
  // A row of 0 or more implies that focused found a list view, so the dereference needs no test of
  // its own.
  if (const int row = listRowForKey(window, true); row >= 0) return clickRow(window, *focused(window), row, true);
  if (Control* c = focused(window); c && c->kind == ControlKind::pushButton) return click(window, *c);
  for (auto& c : window.controls) {
    if (!c.isDefaultButton()) continue;
    // A disabled default button ends the search with a note; Enter does not go on to IDOK behind
    // it.
    if (!c.enabled) {
      note("the default button " + quotedCaption(c) + " is disabled");
      return false;
    }
    // Sent directly and not through click, so the focus stays on the control where Enter was
    // pressed.
    sendCommand(window, c.id, BN_CLICKED);
    return true;
  }
  // Only a disabled OK button stops Enter. With no such control at all IDOK is still sent, and
  // reaches its handler or OnOK.
  if (Control* ok = findControl(window, IDOK); ok && !ok->enabled) {
    note("the OK button is disabled");
    return false;
  }
  sendCommand(window, IDOK, BN_CLICKED);
  return true;
}

bool pressSpace(Window& window) {
  Control* c = focused(window);
  if (c == nullptr) return false;
  switch (c->kind) {
  case ControlKind::listView: {
    const int row = listRowForKey(window, false);
    // An empty list view gives -1, and Space then does nothing.
    return row >= 0 && clickRow(window, *c, row, false);
  }
  case ControlKind::listBox:
    return false;
  default:
    return click(window, *c);
  }
}

// Up and down: within a radio group, within a list, else like Shift+Tab and Tab.
bool pressArrow(Window& window, int step) {
  Control* c = focused(window);
  if (c == nullptr) {
    moveFocus(window, step);
    return true;
  }
  if (c->kind == ControlKind::radioButton) {
    auto group = radioGroup(window, *c);
    // Disabled members go before the position is taken, so a step counts enabled buttons only and
    // cannot land on a disabled one.
    std::erase_if(group, [](const Control* m) { return !m->enabled; });
    const auto at = std::find(group.begin(), group.end(), c);
    if (group.empty() || at == group.end()) return false;
    const int count = static_cast<int>(group.size());
    // Wraps at both ends: with three buttons, down from index 2 gives 3 % 3 = 0, and up from 0
    // gives 2.
    const int next = ((static_cast<int>(at - group.begin()) + step) % count + count) % count;
    // Moving to a radio button clicks it, so the arrows also run its handler, unlike those in the
    // lists below.
    return click(window, *group[static_cast<std::size_t>(next)]);
  }
  if (c->kind == ControlKind::listView) {
    if (c->rows.empty()) return false;
    const int last = static_cast<int>(c->rows.size()) - 1;
    const bool anySelected =
        std::any_of(c->rows.begin(), c->rows.end(), [](const ListViewRow& r) { return r.selected; });
    int row = std::clamp(c->caretRow, 0, last);
    // With nothing selected, the first arrow only selects the row at the cursor; from then on each
    // arrow moves by one and stops at the ends without wrapping.
    if (anySelected) row = std::clamp(row + step, 0, last);
    selectOnly(*c, row); // keyboard selection: no notification
    return true;
  }
  if (c->kind == ControlKind::listBox) {
    if (c->lines.empty() || (c->style() & LBS_NOSEL)) return false;
    const int last = static_cast<int>(c->lines.size()) - 1;
    c->selectedLine = c->selectedLine < 0 ? 0 : std::clamp(c->selectedLine + step, 0, last);
    return true;
  }
  moveFocus(window, step);
  return true;
}

bool pressMnemonic(Window& window, char letter) {
  const char wanted = latin1Lower(letter);
  const int count = static_cast<int>(window.controls.size());
  // The search starts behind the focus and wraps, so pressing a shared letter again goes on to the
  // next control with it. With five controls and the focus on 3, the order is 4, 0, 1, 2, 3.
  const int start = window.focus < 0 ? 0 : window.focus + 1;
  const Control* disabledMatch = nullptr;
  for (int k = 0; k < count; ++k) {
    Control& c = window.controls[static_cast<std::size_t>((start + k) % count)];
    if (c.kind == ControlKind::picture || c.kind == ControlKind::listBox ||
        c.kind == ControlKind::listView)
      continue;
    // mnemonicOf gives 0 for a caption without a mnemonic, so a letter of 0 would match all of
    // those without the second test.
    if (latin1Lower(mnemonicOf(c.text)) != wanted || wanted == 0) continue;
    if (!c.enabled) {
      // Only remembered: an enabled control further on with the same letter still wins, and the
      // note about this one is printed only when none is found.
      if (disabledMatch == nullptr) disabledMatch = &c;
      continue;
    }
    if (c.kind == ControlKind::staticText || c.kind == ControlKind::groupBox) {
      // A label's mnemonic moves to the control after it.
      for (int j = indexOf(window, c) + 1; j < count; ++j) {
        Control& next = window.controls[static_cast<std::size_t>(j)];
        if (next.focusable() && next.enabled) {
          window.focus = j;
          return true;
        }
      }
      return false;
    }
    return click(window, c);
  }
  if (disabledMatch != nullptr) {
    note(quotedCaption(*disabledMatch) + ": that control is disabled now");
  } else {
    const std::string letters = mnemonicsAvailable(window);
    note("no control has that mnemonic" +
         (letters.empty() ? std::string("; this dialog has none") : "; the letters here: " + letters));
  }
  return false;
}

// Prints the reason itself before it returns null, so callers just give up with false.
Control* controlForAction(Window& window, int id) {
  Control* c = findControl(window, id);
  if (c == nullptr) {
    note("this dialog has no control " + idText(id) + "; its controls are listed under its drawing");
    return nullptr;
  }
  if (!c->enabled) {
    const std::string caption = quotedCaption(*c);
    note("control " + idText(id) + (caption.empty() ? "" : " " + caption) + " is disabled");
    return nullptr;
  }
  return c;
}

bool isList(const Control& c) {
  return c.kind == ControlKind::listView || c.kind == ControlKind::listBox;
}

} // namespace

char latin1Lower(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Covers A to Z and the accented capitals of Latin-1, whose small forms lie 0x20 higher: 0xC9
  // (É) becomes 0xE9 (é). 0xD7 is the multiplication sign and would turn into the division sign,
  // so it is left out.
  if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
    return static_cast<char>(u + 0x20);
  return c;
}

// Returns the character after the first single '&' in its own case, or 0. "&Save" gives 'S' and "A
// && &B" gives 'B'. A '&' at the very end marks nothing, and callers compare through latin1Lower.
char mnemonicOf(const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return caption[i + 1];
    ++i; // "&&" is a plain '&'
  }
  return 0;
}

void sendCommand(Window& window, int id, int code) {
  Control* control = findControl(window, id);
  // The id need not belong to a control: Escape sends IDCANCEL in a dialog without such a button
  // too, and the handle is then null.
  NMHDR header{control ? control->handle : nullptr, static_cast<UINT_PTR>(id), code};
  // An entry in the map replaces the default, so OnOK and OnCancel are called from here only when
  // the dialog maps no handler for that id.
  if (routeMessage(window, WM_COMMAND, code, id, &header)) return;
  if (code != BN_CLICKED || (id != IDOK && id != IDCANCEL)) return;
  window.handlerRan = true;
  if (id == IDOK) window.dialog->OnOK();
  else if (id == IDCANCEL) window.dialog->OnCancel();
}

// As a dialog manager does, the first focus goes to the first control that takes input; a
// picture or text that only reports clicks is reached with Tab but never starts with the focus,
// so that a Space at once does not click it (the About logo opens a web page).
void setInitialFocus(Window& window) {
  // With -1 the focus matches no stop, so if every stop only reports clicks, moveFocus takes the
  // first of them. With no stops at all it stays -1 and focused gives null.
  window.focus = -1;
  for (int index : tabStops(window)) {
    if (!window.controls[static_cast<std::size_t>(index)].reportsClicks()) {
      window.focus = index;
      return;
    }
  }
  moveFocus(window, 1);
}

bool applyAction(Window& window, const Action& action) {
  switch (action.kind) {
  case ActionKind::invalid:
    note(action.error);
    return false;
  case ActionKind::endOfInput:
    // The end of the input cancels the dialog just as Escape does.
    sendCommand(window, IDCANCEL, BN_CLICKED);
    return true;
  case ActionKind::redraw:
    return true;
  case ActionKind::mnemonic:
    return pressMnemonic(window, action.letter);
  case ActionKind::key:
    switch (action.key) {
    case DialogKey::enter: return pressEnter(window);
    case DialogKey::escape:
    case DialogKey::close: sendCommand(window, IDCANCEL, BN_CLICKED); return true;
    case DialogKey::tab: moveFocus(window, 1); return true;
    case DialogKey::backTab: moveFocus(window, -1); return true;
    case DialogKey::space: return pressSpace(window);
    case DialogKey::up:
    case DialogKey::left: return pressArrow(window, -1);
    case DialogKey::down:
    case DialogKey::right: return pressArrow(window, 1);
    }
    return false;
  case ActionKind::click:
  case ActionKind::doubleClick: {
    Control* c = controlForAction(window, action.id);
    if (c == nullptr) return false;
    const bool twice = action.kind == ActionKind::doubleClick;
    if (!action.rows.empty()) {
      if (!isList(*c)) {
        note("control " + idText(action.id) + " is not a list");
        return false;
      }
      // Only the first row named is clicked; several rows at once are a matter for select.
      return clickRow(window, *c, action.rows.front(), twice);
    }
    if (twice && c->kind == ControlKind::listView) {
      focusOn(window, *c);
      sendNotify(window, *c, NM_DBLCLK); // the selection stays as it is
      return true;
    }
    return click(window, *c);
  }
  case ActionKind::select: {
    Control* c = controlForAction(window, action.id);
    if (c == nullptr) return false;
    if (!isList(*c)) {
      note("control " + idText(action.id) + " is not a list");
      return false;
    }
    // The focus moves only once the selection is accepted, so a refused one changes nothing.
    if (!selectRows(*c, action.rows)) return false;
    focusOn(window, *c);
    return true;
  }
  }
  return false;
}

} // namespace cadhost::dialogs
