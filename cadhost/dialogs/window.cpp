/*
 * Builds a live window from a dialog template and keeps the tables that tie handles, windows and
 * dialog objects together. createWindow enters a window into those tables and destroyWindow takes
 * it out, so handle lookup, windowOf and topWindow find it just between the two calls. The tables
 * hold plain pointers, while the caller owns the window through its unique_ptr. The kept focus is
 * stored per dialog object rather than per window: rememberFocus has to run while the old window
 * still exists, and restoreFocus after the next one has its lists filled.
 */
#include "cadhost/dialogs/window.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace cadhost::dialogs {
namespace {

// Handles are numbers that are never reused, so a handle kept past its window's end names
// nothing instead of some later window.
// Where the focus was when a dialog object's last showing ended.
struct KeptFocus {
  int controlId = -1;
  int row = -1;          // a list's cursor row (list view) or selected line (list box)
  bool selected = false; // the list view's row was selected
};

struct HandleRegistry {
  // Starts above 0, so no handle equals null; newHandle steps by 0x10: 0x10000, 0x10010, 0x10020.
  std::uintptr_t next = 0x10000;
  std::unordered_map<std::uintptr_t, HandleTarget> targets;
  std::vector<Window*> shown; // outermost first
  std::unordered_map<const CDialog*, KeptFocus> keptFocus;
};

HandleRegistry& registry() {
  static HandleRegistry r;
  return r;
}

HWND newHandle(const HandleTarget& target) {
  auto& r = registry();
  const std::uintptr_t value = r.next;
  r.next += 0x10;
  r.targets[value] = target;
  return reinterpret_cast<HWND>(value);
}

ControlKind kindOf(const ControlTemplate& t) {
  switch (t.kind) {
  case ControlClass::Button:
    switch (t.style & kButtonTypeMask) {
    case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_3STATE: case BS_AUTO3STATE: return ControlKind::checkBox;
    case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON: return ControlKind::radioButton;
    case BS_GROUPBOX: return ControlKind::groupBox;
    default: return ControlKind::pushButton;
    }
  case ControlClass::Static:
    // The low five bits hold the static's type as a number, so flags such as SS_NOTIFY are masked
    // off before comparing.
    return (t.style & 0x1F) == SS_BITMAP ? ControlKind::picture : ControlKind::staticText;
  case ControlClass::ListBox: return ControlKind::listBox;
  case ControlClass::ListView: return ControlKind::listView;
  }
  return ControlKind::staticText;
}

bool isPassive(const Control& c) {
  return c.kind == ControlKind::staticText || c.kind == ControlKind::picture ||
         c.kind == ControlKind::groupBox;
}

} // namespace

bool Control::isDefaultButton() const {
  // The button type is a number and not a set of flags: BS_AUTOCHECKBOX (3) shares a bit with
  // BS_DEFPUSHBUTTON (1), hence the comparison of the whole masked field.
  return kind == ControlKind::pushButton && (style() & kButtonTypeMask) == BS_DEFPUSHBUTTON;
}

bool Control::reportsClicks() const {
  return (kind == ControlKind::picture || kind == ControlKind::staticText) &&
         (style() & SS_NOTIFY) != 0;
}

bool Control::focusable() const {
  switch (kind) {
  case ControlKind::pushButton:
  case ControlKind::checkBox:
  case ControlKind::radioButton:
  case ControlKind::listBox:
  case ControlKind::listView: return true;
  case ControlKind::picture:
  case ControlKind::staticText: return reportsClicks();
  case ControlKind::groupBox: return false;
  }
  return false;
}

std::unique_ptr<Window> createWindow(CDialog& dialog, const DialogTemplate& source,
                                     HINSTANCE resources) {
  auto window = std::make_unique<Window>();
  window->dialog = &dialog;
  window->source = &source;
  window->resources = resources;
  window->caption = source.caption ? source.caption : "";
  window->controls.reserve(source.controlCount);
  for (std::size_t i = 0; i < source.controlCount; ++i) {
    const ControlTemplate& t = source.controls[i];
    Control c;
    c.source = &t;
    c.kind = kindOf(t);
    c.id = t.id;
    c.text = t.caption ? t.caption : "";
    c.enabled = (t.style & WS_DISABLED) == 0;
    window->controls.push_back(std::move(c));
  }
  window->handle = newHandle({window.get(), nullptr});
  // Runs after the vector is complete because each target stores the address of its element.
  // Adding or removing controls later would leave the handles pointing at the wrong place.
  for (auto& c : window->controls) c.handle = newHandle({window.get(), &c});
  registry().shown.push_back(window.get());
  return window;
}

// Takes ownership: the table entries go first, then the window is freed on return. Kept focus is
// left alone, since it has to outlive the window.
void destroyWindow(std::unique_ptr<Window> window) {
  if (!window) return;
  auto& r = registry();
  r.targets.erase(reinterpret_cast<std::uintptr_t>(window->handle));
  for (const auto& c : window->controls) r.targets.erase(reinterpret_cast<std::uintptr_t>(c.handle));
  std::erase(r.shown, window.get());
}

HandleTarget resolveHandle(HWND handle) {
  auto& r = registry();
  const auto found = r.targets.find(reinterpret_cast<std::uintptr_t>(handle));
  return found == r.targets.end() ? HandleTarget{} : found->second;
}

Window* windowOf(const CDialog& dialog) {
  for (Window* w : registry().shown)
    if (w->dialog == &dialog) return w;
  return nullptr;
}

// Returns the first match in template order. An id of -1 counts as no id and finds nothing.
Control* findControl(Window& window, int id) {
  for (auto& c : window.controls)
    if (c.id == id && id != -1) return &c;
  return nullptr;
}

// Works by address, so control must be an element of window.controls and not a copy.
int indexOf(const Window& window, const Control& control) {
  return static_cast<int>(&control - window.controls.data());
}

// Walks back from member to the start of its group, then forward to the next start. With button,
// radio A, text, radio B, button, radio C and no WS_GROUP, starting at B gives A and B: A follows
// a button, and C starts the next group.
std::vector<Control*> radioGroup(Window& window, const Control& member) {
  const int at = indexOf(window, member);
  const auto startsGroup = [&](int i) {
    const Control& c = window.controls[static_cast<std::size_t>(i)];
    if (c.style() & WS_GROUP) return true;
    if (c.kind != ControlKind::radioButton) return false;
    for (int j = i - 1; j >= 0; --j) {
      const Control& before = window.controls[static_cast<std::size_t>(j)];
      if (before.kind == ControlKind::radioButton) return false;
      if (!isPassive(before)) return true;
    }
    return true;
  };
  int first = at;
  while (first > 0 && !startsGroup(first)) --first;
  std::vector<Control*> group;
  const int count = static_cast<int>(window.controls.size());
  for (int i = first; i < count; ++i) {
    // The first control is exempt, as it normally starts the group itself and would end the loop
    // with nothing collected.
    if (i > first && startsGroup(i)) break;
    Control& c = window.controls[static_cast<std::size_t>(i)];
    if (c.kind == ControlKind::radioButton) group.push_back(&c);
  }
  return group;
}

Window* topWindow() {
  auto& shown = registry().shown;
  for (auto it = shown.rbegin(); it != shown.rend(); ++it)
    if ((*it)->visible) return *it;
  return nullptr;
}

void rememberFocus(const Window& window) {
  auto& kept = registry().keptFocus;
  // Dropped before the checks below, so a window without a usable focus leaves no older entry
  // behind.
  kept.erase(window.dialog);
  if (window.focus < 0 || window.focus >= static_cast<int>(window.controls.size())) return;
  const Control& c = window.controls[static_cast<std::size_t>(window.focus)];
  if (c.id == -1) return;
  KeptFocus focus;
  focus.controlId = c.id;
  if (c.kind == ControlKind::listView && !c.rows.empty()) {
    // The cursor row can lie past the end once rows were removed: 7 in a list of 5 rows becomes 4.
    focus.row = std::clamp(c.caretRow, 0, static_cast<int>(c.rows.size()) - 1);
    focus.selected = c.rows[static_cast<std::size_t>(focus.row)].selected;
  } else if (c.kind == ControlKind::listBox) {
    focus.row = c.selectedLine;
  }
  kept[window.dialog] = focus;
}

bool restoreFocus(Window& window) {
  auto& kept = registry().keptFocus;
  const auto found = kept.find(window.dialog);
  if (found == kept.end()) return false;
  const KeptFocus focus = found->second;
  // An entry serves once, even when the focus cannot be put back below; it was copied first
  // because erasing invalidates found.
  kept.erase(found);
  Control* c = findControl(window, focus.controlId);
  if (c == nullptr || !c->focusable() || !c->enabled) return false;
  window.focus = indexOf(window, *c);
  // The dialog's code filled its lists anew: the row comes back where it still exists, and
  // its selection with it unless the code chose rows itself.
  if (c->kind == ControlKind::listView && focus.row >= 0 && !c->rows.empty()) {
    // In a shorter list the cursor lands on the last row: kept row 6 with 4 rows left gives 3.
    c->caretRow = std::min(focus.row, static_cast<int>(c->rows.size()) - 1);
    const bool anySelected = std::any_of(c->rows.begin(), c->rows.end(), [](const ListViewRow& r) { return r.selected; });
    if (focus.selected && !anySelected) c->rows[static_cast<std::size_t>(c->caretRow)].selected = true;
  } else if (c->kind == ControlKind::listBox && focus.row >= 0 && c->selectedLine < 0 &&
             focus.row < static_cast<int>(c->lines.size()) && (c->style() & LBS_NOSEL) == 0) {
    // Unlike the list view, a kept line past the end is dropped and not moved to the last line.
    c->selectedLine = focus.row;
  }
  return true;
}

// Entries are keyed by the object's address, so one left behind could be picked up by a later
// dialog at the same address.
void forgetFocus(const CDialog& dialog) { registry().keptFocus.erase(&dialog); }

} // namespace cadhost::dialogs
