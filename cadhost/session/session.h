// The session of the program: the open drawing, the running commands and the end of the run.
// One per process, reached through session().
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cadhost {

class Database; // cadhost/db/database.h
class Autosave; // cadhost/recovery/autosave.h
namespace view {
class LiveView; // cadhost/view/live_view.h
}

enum class CommandOutcome {
  done,    // the command ran to its end (or ended itself after a cancel)
  unknown, // no such command; "Unknown command" was printed, nothing changed
};

// What the program (app/) gives the floors below it at its start, so that none of them names a
// room above: its command runner, and AutoLISP's part in unloading a module and opening a
// drawing, which the loader calls. A null is skipped.
struct ProgramHooks {
  CommandOutcome (*runCommand)(std::string_view typedName) = nullptr; // see runCommand below
  void (*moduleUnloading)(void* module) = nullptr; // after message 2, before it is unmapped
  void (*drawingOpened)() = nullptr;               // before the modules get message 3
};

struct Session {
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  std::unique_ptr<Database> drawing;   // never null after start: an empty drawing if none was given
  std::filesystem::path drawingPath;   // empty for a new drawing that was never saved
  std::filesystem::path registryPath;  // --registry FILE.reg, empty if none
  std::vector<std::string> commandNames; // running commands, outermost first, global names upper case
  bool quitRequested = false;          // QUIT or the end of input
  // The recovery copies' writer while the program runs, else null. Shared only so that the
  // session, below the writer, never needs its type to be destroyed.
  std::shared_ptr<Autosave> autosave;
  std::shared_ptr<view::LiveView> view; // the live view once VIEW or --view started it (shared, as autosave)
  int viewPort = 0;                     // --view-port, 0 for a free port
  ProgramHooks hooks;                   // set by the program at its start (app/)
};

Session& session();

// The current drawing (session().drawing, never null once the program has started).
Database& drawing();
// Makes next the current drawing: the session owns it, and the host interface's
// currentDatabase() names the same one. The only way to change it.
void setDrawing(std::unique_ptr<Database> next);

// CMDNAMES: the running commands joined by apostrophes ("LINE'REDRAW"), empty when none.
std::string commandNamesText();

// Marks a command as running for its lifetime: pushes its global name (made upper case) onto
// CMDNAMES and pops it again on every path.
class RunningCommand {
public:
  explicit RunningCommand(std::string_view globalName);
  ~RunningCommand();
  RunningCommand(const RunningCommand&) = delete;
  RunningCommand& operator=(const RunningCommand&) = delete;
};

// Runs a command typed by the user or given by acedCommand, AutoLISP or demand loading:
// a built-in or module command, case-insensitive, with an optional leading '_' or '.' (both may
// be given: "._copy"), or a transparent command with a leading '\''. Nested runs are allowed.
// The rooms below the program reach commands through this alone; with no runner in the hooks,
// every name is unknown.
CommandOutcome runCommand(std::string_view typedName);

// How deeply transparent commands run now; what it returns puts that back.
std::function<void()> transparentRunsSnapshot();

} // namespace cadhost
