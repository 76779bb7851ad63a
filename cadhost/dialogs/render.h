// A shown dialog drawn as text from its template: dialog units onto character cells (column
// x / 4, row y / 8), followed by one line per control with an id that says its state.
#pragma once

#include "cadhost/dialogs/window.h"

#include <string>

namespace cadhost::dialogs {

// The picture of the dialog and its control lines, in Latin-1, each line ending in '\n'.
std::string renderWindow(const Window& window);

// Draws the window into the transcript. On a terminal a drawing after a mere key (focus,
// selection) replaces the one before on a cleared screen; after the dialog's own code ran it is
// drawn below, so that what that code printed stays in sight.
void showWindow(Window& window);

// A caption as shown: "&&" becomes '&', the mnemonic's '&' stays so that it can be seen.
std::string visibleCaption(const std::string& caption);

} // namespace cadhost::dialogs
