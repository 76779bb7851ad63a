// A shown dialog drawn as text from its template: dialog units onto character cells (column
// x / 4, row y / 8), followed by one line per control with an id that says its state.
#pragma once

#include "cadhost/dialogs/window.h"

#include <string>

namespace cadhost::dialogs {

// The picture of the dialog and its control lines, in Latin-1, each line ending in '\n'.
std::string renderWindow(const Window& window);

// Draws the window into the transcript (on a terminal, on a cleared screen).
void showWindow(const Window& window);

// A caption as shown: "&&" becomes '&', the mnemonic's '&' stays so that it can be seen.
std::string visibleCaption(const std::string& caption);

} // namespace cadhost::dialogs
