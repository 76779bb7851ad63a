// The document manager registers its state with the fault guard; no guarded call runs in
// these tests, so nothing needs to be kept.
#include "cadhost/faults/fault_guard.h"

namespace cadhost::faults {
void addStateToRestore(StateSnapshot) {}
} // namespace cadhost::faults
