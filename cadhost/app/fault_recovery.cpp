// A caught fault jumps over the destructors of what the shell keeps across a guarded call: the
// terminal's raw mode, the values queued by acedCommand and the system variables that a
// command saves and sets back (CMDECHO) are put back as they were when the guard was entered.
// The fault test hook also strikes where input is read.
#include "cadhost/app/console.h"
#include "cadhost/app/session.h"
#include "cadhost/db/database.h"
#include "cadhost/editor/input.h"
#include "cadhost/editor/system_variables.h"
#include "cadhost/faults/fault_guard.h"
#include "cadhost/faults/test_hook.h"

namespace {

constexpr const char* kTextSize = "$TEXTSIZE";

std::function<void()> systemVariablesNow() {
  cadhost::Database* open = cadhost::session().drawing.get();
  const auto textSize = open != nullptr ? open->realVariable(kTextSize) : std::nullopt;
  return [variables = cadhost::systemVariables(), open, textSize] {
    cadhost::systemVariables() = variables;
    // The drawing's own variable, only while that drawing is still the open one.
    cadhost::Database* now = cadhost::session().drawing.get();
    if (now != nullptr && now == open && textSize && now->realVariable(kTextSize) != textSize)
      now->setRealVariable(kTextSize, *textSize);
  };
}

const bool registered = [] {
  cadhost::faults::addStateToRestore([] {
    return std::function<void()>([depth = cadhost::rawTerminalDepth()] { cadhost::unwindRawTerminal(depth); });
  });
  cadhost::faults::addStateToRestore([] {
    return std::function<void()>([depth = cadhost::queuedInputDepth()] { cadhost::unwindQueuedInput(depth); });
  });
  cadhost::faults::addStateToRestore(systemVariablesNow);
  cadhost::setBeforeReadHook(cadhost::faults::fireArmedFaultAtInput);
  return true;
}();

} // namespace
