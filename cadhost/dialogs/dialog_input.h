// The two front-ends of the dialog runtime: script lines (and lines piped in) and the keys of
// a terminal. Both turn input into the actions of actions.h.
#pragma once

#include "cadhost/io/console.h"
#include "cadhost/dialogs/actions.h"

#include <string_view>

namespace cadhost::dialogs {

// One script line: a letter, {key}, "click ID [ROW]", "dblclick ID [ROW]", "select ID ROW,...".
// An empty line is Enter.
Action parseDialogLine(std::string_view utf8);

// One key of the terminal: letters are mnemonics (with Alt or without), arrows, Tab, Space,
// Enter, Escape; Ctrl+C cancels like Escape.
Action actionForKey(const Key& key);

// Reads the next action for window from the console, whichever kind of input it has.
Action readDialogAction(const Window& window);

} // namespace cadhost::dialogs
