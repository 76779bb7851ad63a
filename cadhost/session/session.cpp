/*
 * Keeps the one process-wide session and gives access to its drawing, command names and command
 * runner. The first use creates it, and drawing() fills an empty slot through setDrawing.
 */
#include "cadhost/session/session.h"

#include "cadhost/db/current.h"
#include "cadhost/db/database.h"
#include "cadhost/dxf/numbers.h"

namespace cadhost {

Session::Session() = default;
// Defined here, where Database is a complete type, as the unique_ptr needs to destroy it.
Session::~Session() = default;

Session& session() {
  static Session s;
  return s;
}

Database& drawing() {
  Session& s = session();
  if (!s.drawing) {
    // A program (or a unit test) that never opened a drawing works on an empty one.
    setDrawing(Database::createEmpty());
  }
  return *s.drawing;
}

void setDrawing(std::unique_ptr<Database> next) {
  Session& s = session();
  // Must come before the move, which leaves next null; the old drawing is destroyed only once the
  // new one is current.
  setCurrentDatabase(next.get());
  s.drawing = std::move(next);
}

std::string commandNamesText() {
  std::string text;
  for (const auto& name : session().commandNames) {
    if (!text.empty()) text += '\'';
    text += name;
  }
  return text;
}

CommandOutcome runCommand(std::string_view typedName) {
  const auto run = session().hooks.runCommand;
  return run ? run(typedName) : CommandOutcome::unknown;
}

RunningCommand::RunningCommand(std::string_view globalName) {
  session().commandNames.push_back(upperAscii(globalName));
}

RunningCommand::~RunningCommand() { session().commandNames.pop_back(); }

} // namespace cadhost
