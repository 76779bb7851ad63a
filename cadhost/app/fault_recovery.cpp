// A caught fault jumps over the destructors of what the shell keeps across a guarded call: the
// terminal's raw mode and the values queued by acedCommand are put back as they were when the
// guard was entered. The fault test hook also strikes where input is read.
#include "cadhost/app/console.h"
#include "cadhost/editor/input.h"
#include "cadhost/faults/fault_guard.h"
#include "cadhost/faults/test_hook.h"

namespace {

const bool registered = [] {
  cadhost::faults::addStateToRestore([] {
    return std::function<void()>([depth = cadhost::rawTerminalDepth()] { cadhost::unwindRawTerminal(depth); });
  });
  cadhost::faults::addStateToRestore([] {
    return std::function<void()>([depth = cadhost::queuedInputDepth()] { cadhost::unwindQueuedInput(depth); });
  });
  cadhost::setBeforeReadHook(cadhost::faults::fireArmedFaultAtInput);
  return true;
}();

} // namespace
