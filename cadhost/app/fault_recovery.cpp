// What a caught fault puts back, all in one list. A fault jumps over the destructors of what the
// program keeps across a guarded call: the running commands (CMDNAMES and the transparent
// depth), the terminal's raw mode, the values queued by acedCommand, the system variables that a
// command saves and sets back (CMDECHO), the calls into modules in progress, the document
// manager's brackets and the AutoLISP calls of module functions. Each row snapshots one of them
// when a guard is entered. State of that kind that is added anywhere gets its row here.
// The fault test hook also strikes where input is read.
#include "cadhost/io/console.h"
#include "cadhost/io/long_work.h"
#include "cadhost/session/session.h"
#include "cadhost/db/database.h"
#include "cadhost/editor/input/input.h"
#include "cadhost/editor/system_variables.h"
#include "cadhost/faults/fault_guard.h"
#include "cadhost/faults/test_hook.h"
#include "cadhost/lisp/runtime.h"
#include "cadhost/modules/doc_manager.h"
#include "cadhost/modules/module_calls.h"

namespace cadhost::faults {
namespace {

constexpr const char* kTextSize = "$TEXTSIZE";

Restore commandNames() {
  return [names = session().commandNames] { session().commandNames = names; };
}

Restore rawTerminal() {
  return [depth = rawTerminalDepth()] { unwindRawTerminal(depth); };
}

Restore queuedInput() {
  return [depth = queuedInputDepth()] { unwindQueuedInput(depth); };
}

Restore systemVariablesNow() {
  Database* open = session().drawing.get();
  const auto textSize = open != nullptr ? open->realVariable(kTextSize) : std::nullopt;
  return [variables = systemVariables(), open, textSize] {
    systemVariables() = variables;
    // The drawing's own variable, only while that drawing is still the open one.
    Database* now = session().drawing.get();
    if (now != nullptr && now == open && textSize && now->realVariable(kTextSize) != textSize)
      now->setRealVariable(kTextSize, *textSize);
  };
}

constexpr StateToRestore kStates[] = {
    {"running commands", commandNames},
    {"transparent commands", transparentRunsSnapshot},
    {"raw terminal", rawTerminal},
    {"queued input", queuedInput},
    {"system variables", systemVariablesNow},
    {"calls into modules", modules::moduleCallsSnapshot},
    {"document manager", modules::documentManagerSnapshot},
    {"AutoLISP calls", lisp::callFramesSnapshot},
    {"command work", commandWorkSnapshot},
};

const bool hooked = [] {
  setBeforeReadHook(fireArmedFaultAtInput);
  return true;
}();

} // namespace

std::span<const StateToRestore> statesToRestore() { return kStates; }

} // namespace cadhost::faults
