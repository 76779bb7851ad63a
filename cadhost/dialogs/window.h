// The windows of the dialog runtime: a shown dialog with its controls, built from a template,
// and the window handles the module holds for them. Texts are Latin-1.
#pragma once

#include "platform/dialog.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cadhost::dialogs {

// The type of a button, in the low bits of its style, beyond those the module's templates name.
constexpr std::uint32_t kButtonTypeMask = 0xF;
constexpr std::uint32_t BS_CHECKBOX = 0x2;
constexpr std::uint32_t BS_RADIOBUTTON = 0x4;
constexpr std::uint32_t BS_3STATE = 0x5;
constexpr std::uint32_t BS_AUTO3STATE = 0x6;

enum class ControlKind {
  pushButton,
  checkBox,
  radioButton,
  groupBox,
  staticText,
  picture,
  listBox,
  listView,
};

struct ListViewColumn {
  std::string heading;
  int widthPixels = 0;
};

struct ListViewRow {
  std::vector<std::string> cells; // cell 0 is the item text
  bool selected = false;
};

struct Control {
  const ControlTemplate* source = nullptr; // borrowed from the module's resources; set by createWindow
  ControlKind kind = ControlKind::staticText;
  int id = -1;
  HWND handle = nullptr;
  std::string text;
  bool enabled = true;
  bool checked = false; // check boxes and radio buttons
  // List box.
  std::vector<std::string> lines;
  int selectedLine = -1;
  // List view.
  std::vector<ListViewColumn> columns;
  std::vector<ListViewRow> rows;
  int caretRow = 0; // the row the arrow keys move from

  std::uint32_t style() const { return source ? source->style : 0; }
  bool isDefaultButton() const;
  bool reportsClicks() const; // pictures and static texts with SS_NOTIFY
  bool focusable() const;     // reachable with Tab, when enabled
  bool singleSelection() const { return (style() & LVS_SINGLESEL) != 0; }
};

struct Window {
  CDialog* dialog = nullptr;
  const DialogTemplate* source = nullptr;
  HINSTANCE resources = nullptr;
  HWND handle = nullptr;
  std::string caption;
  std::vector<Control> controls; // template order, which is the tab order
  int focus = -1;                 // index into controls, -1 for none
  bool visible = true;
  bool ending = false;
  int endCode = 0;
  int drawings = 0;        // how often the window was drawn
  bool handlerRan = false; // the dialog's code ran since the last drawing (it may have printed)
  int listWritten = -1;    // the list whose rows the dialog's code changed last since then, or -1
  // On a terminal too small for the picture: its first row and column shown, moved with the focus.
  int viewTop = 0, viewLeft = 0;
};

// Builds the window for dialog from its template and gives it and its controls handles.
std::unique_ptr<Window> createWindow(CDialog& dialog, const DialogTemplate& source,
                                     HINSTANCE resources);
// Withdraws the handles of the window and its controls: later calls with them do nothing.
void destroyWindow(std::unique_ptr<Window> window);

// What a handle names: a window, or one control of it. Null window for an unknown handle.
struct HandleTarget {
  Window* window = nullptr;
  Control* control = nullptr; // null when the handle is the window itself
};
HandleTarget resolveHandle(HWND handle);

// The window shown for dialog, or null.
Window* windowOf(const CDialog& dialog);

Control* findControl(Window& window, int id);
int indexOf(const Window& window, const Control& control);

// The automatic radio buttons of the group that control belongs to, in template order.
// A group starts at a control with WS_GROUP, or at a radio button that follows a button or
// list; texts, pictures and group boxes without WS_GROUP stand inside a group.
std::vector<Control*> radioGroup(Window& window, const Control& member);

// The innermost shown dialog, or null: the one that user input goes to.
Window* topWindow();

// A dialog that ends to let the user work in the drawing and is shown again opens with the
// focus where the user left it: on the control that started the action, on the list row the
// user was on. rememberFocus keeps it for the window's dialog object, restoreFocus puts it back
// into the next window of that object (false when nothing was kept or the control cannot take
// the focus now), forgetFocus drops it when the object goes.
void rememberFocus(const Window& window);
bool restoreFocus(Window& window);
void forgetFocus(const CDialog& dialog);

} // namespace cadhost::dialogs
