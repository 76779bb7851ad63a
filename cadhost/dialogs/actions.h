// What the user does to a shown dialog, whichever front-end it came from, and how the dialog
// reacts: keys, mnemonics, clicks and list selections, routed to the dialog's message map.
#pragma once

#include "cadhost/dialogs/window.h"

#include <string>
#include <vector>

namespace cadhost::dialogs {

enum class DialogKey { enter, escape, close, tab, backTab, space, up, down, left, right };

enum class ActionKind {
  key,         // key
  mnemonic,    // letter: Alt+letter (one Latin-1 character)
  click,       // id, rows empty or one row
  doubleClick, // id, rows empty or one row
  select,      // id, rows
  endOfInput,  // input ended while the dialog was shown
  redraw,      // the terminal changed its size: draw the dialog again
  invalid,     // error says why
};

struct Action {
  ActionKind kind = ActionKind::invalid;
  DialogKey key = DialogKey::enter;
  char letter = 0;
  int id = 0;
  std::vector<int> rows;
  std::string error; // UTF-8
};

// Applies one action. Returns false when it changed nothing, so that the dialog need not be
// drawn again. Where the user asked for what cannot be done (a disabled control, a row that is
// not there, a line that is no dialog input) a note has said why; a key with nothing to do
// (an arrow in an empty list, Space with no focus) gives false without one.
bool applyAction(Window& window, const Action& action);

// Sends WM_COMMAND with a notification code from control id through the dialog's message map;
// IDOK and IDCANCEL clicks without an entry go to OnOK and OnCancel.
void sendCommand(Window& window, int id, int code);

// The control that has the focus at the start: the first one that Tab reaches.
void setInitialFocus(Window& window);

// Latin-1 lower case of one character.
char latin1Lower(char c);
// The mnemonic of a caption ('&' before it), 0 for none.
char mnemonicOf(const std::string& caption);

} // namespace cadhost::dialogs
