#include "cadhost/app/command_step.h"

#include <array>

#include "cadhost/io/console.h"
#include "cadhost/session/session.h"
#include "cadhost/db/database.h"
#include "cadhost/editor/input/input.h"
#include "cadhost/editor/input/input_parser.h"
#include "cadhost/editor/system_variables.h"

namespace cadhost {
namespace {

// The commands that walk the history are no step of it.
bool walksHistory(std::string_view name) {
  constexpr std::array<std::string_view, 3> kNames{"U", "UNDO", "REDO"};
  for (const std::string_view n : kNames)
    if (n == name) return true;
  return false;
}

} // namespace

CommandStep::CommandStep(std::string_view commandName, bool transparent)
    : name_(upperAscii(commandName)), work_(name_, transparent) {
  if (walksHistory(name_) || !session().drawing) return;
  drawing_ = session().drawing.get();
  serial_ = drawing_->revision().drawing;
  outermost_ = drawing_->beginStep();
}

CommandStep::~CommandStep() { finish(true); }

void CommandStep::finish(bool kept) {
  if (finished_) return;
  finished_ = true;
  const bool cancelled = work_.owner() && work_.cancelled();
  Database* db = drawing_;
  drawing_ = nullptr;
  // OPEN and NEW put another drawing in place, with a history of its own.
  if (db != nullptr && session().drawing.get() == db && db->revision().drawing == serial_)
    db->endStep(outermost_, kept && !cancelled, name_, static_cast<std::size_t>(systemVariables().undolimit));
  if (cancelled) { // said after the drawing is whole again
    if (outputMidLine()) print("\n");
    printCancel();
  }
}

} // namespace cadhost
