// A test hook: armed from outside the module (the AutoLISP function cadhost-arm-fault, or
// armFault), it makes the next host call that a module handler makes inside a guarded call
// fault for real.
#pragma once

#include <string_view>

namespace cadhost::faults {

enum class ArmedFault { none, access, divide, illegal, cpp, stackOverflow };

// False for an unknown kind ("access", "divide", "illegal", "cpp", "stack").
bool armFault(std::string_view kind);
void armFault(ArmedFault fault);
ArmedFault armedFault();

// Called at the start of host functions: does nothing unless a fault is armed and a guard is
// running; then disarms and faults.
void fireArmedFault();

} // namespace cadhost::faults
