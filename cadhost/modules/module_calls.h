// Calls into modules in progress. Every call of module code by the host (an application
// message, a command, an AutoLISP function) is counted while it runs, so a module can be told
// to be running without walking the stack, however deep the calls nest.
#pragma once

#include "host/arx.h"

#include <cstddef>
#include <functional>

namespace cadhost::modules {

// Counts one call into the module for its lifetime. A caught fault skips the destructors of
// the calls it leaves; the count is put back as it was when that guard was entered.
class ModuleCall {
public:
  explicit ModuleCall(HINSTANCE module);
  ~ModuleCall();
  ModuleCall(const ModuleCall&) = delete;
  ModuleCall& operator=(const ModuleCall&) = delete;
};

// How many calls into this module are in progress.
std::size_t callsInto(HINSTANCE module);

// The calls in progress now; what it returns drops the calls begun since.
std::function<void()> moduleCallsSnapshot();

} // namespace cadhost::modules
