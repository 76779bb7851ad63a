// The guard behind platformCallGuarded, and the state that a caught fault puts back.
// A fault unwinds no frames, so whatever a part of cadhost keeps across a guarded call and
// restores in a destructor must be registered here to be restored after a fault.
#pragma once

#include <functional>

namespace cadhost::faults {

// Called when a guard is entered; the function it returns is called if that guard catches
// a fault (not after a normal return).
using StateSnapshot = std::function<std::function<void()>()>;
void addStateToRestore(StateSnapshot snapshot);

// True while a guarded call is running.
bool insideGuard();

} // namespace cadhost::faults
