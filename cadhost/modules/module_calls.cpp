/*
 * Keeps one stack of module handles: constructing a ModuleCall pushes, its destructor pops, and a
 * snapshot's function cuts the stack back to the depth recorded.
 */
#include "cadhost/modules/module_calls.h"

#include <algorithm>
#include <vector>

namespace cadhost::modules {
namespace {

// The modules called, outermost call first.
std::vector<HINSTANCE>& calls() {
  static std::vector<HINSTANCE> stack;
  return stack;
}

} // namespace

std::function<void()> moduleCallsSnapshot() {
  return [depth = calls().size()] {
    if (calls().size() > depth) calls().resize(depth);
  };
}

ModuleCall::ModuleCall(HINSTANCE module) { calls().push_back(module); }

ModuleCall::~ModuleCall() {
  // pop_back on an empty vector is undefined, hence the test.
  if (!calls().empty()) calls().pop_back();
}

std::size_t callsInto(HINSTANCE module) {
  const auto& all = calls();
  return static_cast<std::size_t>(std::count(all.begin(), all.end(), module));
}

} // namespace cadhost::modules
