// U, UNDO and REDO: the history of the drawing's commands, one step per command.
#include <charconv>

#include "cadhost/io/console.h"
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

} // namespace

void uCommand() { tell(drawing().undo(1), "undone.", "Nothing to undo."); }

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
    tell(drawing().undo(steps), "undone.", "Nothing to undo.");
    return;
  }
}

void redoCommand() { tell(drawing().redo(1), "redone.", "Nothing to redo."); }

} // namespace cadhost
