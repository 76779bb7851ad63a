// The help viewer's window: a page of help shown to the user.
#pragma once

#include <string>

namespace cadhost::help {

// Shows text (UTF-8, lines ending in '\n'): on a terminal as screens to leaf through, on a
// cleared screen, until the user goes back; elsewhere into the transcript as it stands.
void showHelpPage(const std::string& text);

} // namespace cadhost::help
