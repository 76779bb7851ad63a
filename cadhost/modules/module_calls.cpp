/*
 * Keeps one stack of module handles, pushed and popped by ModuleCall, in which callsInto counts a
 * module's entries.
 */
#include "cadhost/modules/module_calls.h"

#include "cadhost/faults/fault_guard.h"

#include <algorithm>
#include <vector>

namespace cadhost::modules {
namespace {

// The modules called, outermost call first.
std::vector<HINSTANCE>& calls() {
  static std::vector<HINSTANCE> stack;
  return stack;
}

const bool registered = [] {
  faults::addStateToRestore([] {
    // The depth is captured on entry; restoring only shrinks the stack, so 5 entries against a
    // saved 2 lose the newest 3.
    return std::function<void()>([depth = calls().size()] {
      if (calls().size() > depth) calls().resize(depth);
    });
  });
  return true;
}();

} // namespace

ModuleCall::ModuleCall(HINSTANCE module) { calls().push_back(module); }

ModuleCall::~ModuleCall() {
  if (!calls().empty()) calls().pop_back();
}

std::size_t callsInto(HINSTANCE module) {
  const auto& all = calls();
  return static_cast<std::size_t>(std::count(all.begin(), all.end(), module));
}

} // namespace cadhost::modules
