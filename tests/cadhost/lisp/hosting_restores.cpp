// What a fault restores, for the suites that host modules without the rest of the program:
// the states of the parts they link, and one of the tests' own (tests/cadhost/lisp/hosting_restores.h).
#include "tests/cadhost/lisp/hosting_restores.h"

#include "cadhost/faults/fault_guard.h"
#include "cadhost/lisp/runtime.h"
#include "cadhost/modules/doc_manager.h"
#include "cadhost/modules/module_calls.h"

int& testStateToRestore() {
  static int value = 0;
  return value;
}

namespace cadhost::faults {
namespace {

Restore testState() {
  return [value = testStateToRestore()] { testStateToRestore() = value; };
}

constexpr StateToRestore kStates[] = {
    {"calls into modules", modules::moduleCallsSnapshot},
    {"document manager", modules::documentManagerSnapshot},
    {"AutoLISP calls", lisp::callFramesSnapshot},
    {"a test's own", testState},
};

} // namespace

std::span<const StateToRestore> statesToRestore() { return kStates; }

} // namespace cadhost::faults
