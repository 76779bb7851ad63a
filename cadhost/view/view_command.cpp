/*
 * Starts the live view on demand and points a browser at it. The session owns the view, so a
 * further call finds it running, ignores the port and just prints and opens the address again.
 */
#include "cadhost/view/view_command.h"

#include "cadhost/io/console.h"
#include "cadhost/session/session.h"
#include "cadhost/editor/input/input.h"
#include "cadhost/shell/opener.h"
#include "cadhost/shell/shell_execute.h"
#include "cadhost/view/live_view.h"

namespace cadhost {
namespace view {

void startView(int port) {
  Session& s = session();
  if (!s.view) {
    std::string error;
    s.view = LiveView::start(port, error);
    // A failed start leaves the session without a view, so the next call tries again.
    if (!s.view) {
      print("The view cannot be started: " + error + ".\n");
      return;
    }
  }
  const std::string address = s.view->address();
  print("View of the drawing: " + address + "\n");
  const shell::OpenerChoice opener = shell::chooseOpener();
  if (!opener.program) {
    print("Open this address in a browser on this machine (model space only).\n");
    return;
  }
  // The printed address must be out before the opener runs, as it is the fallback when that fails.
  flushOutput();
  const shell::OpenerRun run = shell::runOpener(*opener.program, address, {}, shell::kOpenerPatience);
  if (run.outcome == shell::OpenerRun::Outcome::failed || run.outcome == shell::OpenerRun::Outcome::notStarted)
    print("The browser could not be opened (" + run.why + "); open the address by hand.\n");
}

} // namespace view

void viewCommand() { view::startView(session().viewPort); }

} // namespace cadhost
