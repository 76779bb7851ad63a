// U, UNDO and REDO: the history of the drawing's commands, one step per command.
#include <charconv>

#include "cadhost/io/console.h"
#include "cadhost/io/long_work.h"
#include "cadhost/session/session.h"
#include "cadhost/commands/builtin_commands.h"
#include "cadhost/db/database.h"
#include "cadhost/editor/input/input.h"
#include "cadhost/editor/input/prompts.h"
#include "host/arx.h"

namespace cadhost {
namespace {

void tell(const std::vector<std::string>& names, const char* done, const char* nothing) {
  if (names.empty()) {
    commandEcho(std::string(nothing) + "\n");
    return;
  }
  for (const std::string& name : names) commandEcho(name + " " + done + "\n");
}

// Walks the history one step at a time, so that a cancel stops between steps or inside one
// before it changes anything; the steps walked until then are walked back, and the drawing and
// its history are as they were before the command.
std::vector<std::string> walk(std::size_t steps, bool back) {
  Database& db = drawing();
  std::vector<std::string> names;
  try {
    while (names.size() < steps) {
      auto one = back ? db.undo(1, true) : db.redo(1, true);
      if (one.empty()) break;
      names.push_back(std::move(one.front()));
    }
  } catch (const WorkCancelled&) {
    if (back) db.redo(names.size());
    else db.undo(names.size());
    markCommandCancelled();
    return {};
  }
  return names;
}

void tellWalk(std::size_t steps, bool back) {
  const auto names = walk(steps, back);
  if (commandCancelled()) return; // the command's end says "*Cancel*"
  if (back) tell(names, "undone.", "Nothing to undo.");
  else tell(names, "redone.", "Nothing to redo.");
}

} // namespace

void uCommand() { tellWalk(1, true); }

void undoCommand() {
  for (;;) {
    const TextAnswer answer = askText("Enter the number of commands to undo <1>: ", false);
    if (answer.status != RTNORM) return;
    const std::string_view text = trimBlanks(answer.text);
    unsigned steps = 1;
    if (!text.empty()) {
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), steps);
      if (error != std::errc{} || end != text.data() + text.size() || steps == 0) {
        print("Requires a whole number from 1 up.\n");
        continue;
      }
    }
    tellWalk(steps, true);
    return;
  }
}

void redoCommand() { tellWalk(1, false); }

} // namespace cadhost
