// A test hook: armed from outside the module (the AutoLISP function cadhost-arm-fault, or
// armFault), it makes the next host call that a module handler makes inside a guarded call
// fault for real; armed "at input" (a kind followed by "@input"), it faults instead when the
// next answer is read inside a guarded call (a prompt, a queued acedCommand value, a dialog's
// key or line), so that a fault can strike in the middle of a nested command or a dialog.
#pragma once

#include <string_view>

namespace cadhost::faults {

enum class ArmedFault { none, access, divide, illegal, cpp, stackOverflow };

// False for an unknown kind ("access", "divide", "illegal", "cpp", "stack", each optionally
// followed by "@input").
bool armFault(std::string_view kind);
void armFault(ArmedFault fault);
ArmedFault armedFault();

// Called at the start of host functions: does nothing unless a fault is armed and a guard is
// running; then disarms and faults.
void fireArmedFault();
// The same where input is read, for a fault armed "@input".
void fireArmedFaultAtInput();

} // namespace cadhost::faults
