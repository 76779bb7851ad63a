// The guard behind platformCallGuarded, and the state that a caught fault puts back.
// A fault unwinds no frames, so whatever a part of cadhost keeps across a guarded call and
// restores in a destructor is put back from a snapshot instead. Every such state is a row of
// one list, statesToRestore(), which the program defines once (cadhost: app/fault_recovery.cpp);
// every guard takes all of its snapshots, so no guard can miss one, and a program that links
// the guard without the list fails to link.
#pragma once

#include "platform/windows.h"

#include <functional>
#include <span>

namespace cadhost::faults {

using Restore = std::function<void()>;

struct StateToRestore {
  const char* name;
  Restore (*snapshot)(); // taken when a guard is entered; called if that guard catches a fault
};

// The one list, restored last row first.
std::span<const StateToRestore> statesToRestore();

// True while a guarded call is running.
bool insideGuard();

// As platformCallGuarded, and abort() (SIGABRT) is caught as well: for the code that the dynamic
// loader runs in a module, its static constructors and destructors, where an abort is a fault
// of that module alone. Everywhere else an abort still ends the program.
DWORD callGuardedCatchingAbort(int (*function)(), int* result);

} // namespace cadhost::faults
