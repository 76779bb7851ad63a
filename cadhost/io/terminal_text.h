// What may reach the terminal: text from drawings, file names and modules made harmless, so
// that no byte of it can move the cursor, retitle or clear the terminal, or reorder what it shows.
#pragma once

#include <string>
#include <string_view>

namespace cadhost {

// The text as the terminal shows it: C0 controls but the line end and the tab, DEL and bytes
// that are no UTF-8 as \xNN (as LIST writes them), C1 controls and the bidirectional overrides
// (U+202A-U+202E, U+2066-U+2069) as \uNNNN. Everything else is kept.
std::string terminalText(std::string_view utf8);

// The same text with those characters left out: what a typed answer keeps (the tab too).
std::string withoutTerminalControls(std::string_view utf8);

} // namespace cadhost
