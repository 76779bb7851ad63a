// VIEW and the start option --view: the live view of the drawing in a browser.
#pragma once

namespace cadhost {

// VIEW, a row of the built-in commands' table.
void viewCommand();

} // namespace cadhost

namespace cadhost::view {

// Starts the view unless it runs, prints its address and opens it with the desktop's opener
// where there is one. port 0 picks a free one.
void startView(int port);

} // namespace cadhost::view
