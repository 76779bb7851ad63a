#include "cadhost/app/session.h"

#include "cadhost/app/autosave.h"
#include "cadhost/db/current.h"
#include "cadhost/db/database.h"
#include "cadhost/editor/input_parser.h"
#include "cadhost/view/live_view.h"

namespace cadhost {

Session::Session() = default;
Session::~Session() = default;

Session& session() {
  static Session s;
  return s;
}

Database& drawing() {
  Session& s = session();
  if (!s.drawing) {
    // A program (or a unit test) that never opened a drawing works on an empty one.
    s.drawing = Database::createEmpty();
    setCurrentDatabase(s.drawing.get());
  }
  return *s.drawing;
}

std::string commandNamesText() {
  std::string text;
  for (const auto& name : session().commandNames) {
    if (!text.empty()) text += '\'';
    text += name;
  }
  return text;
}

RunningCommand::RunningCommand(std::string_view globalName) {
  session().commandNames.push_back(upperAscii(globalName));
}

RunningCommand::~RunningCommand() { session().commandNames.pop_back(); }

} // namespace cadhost
