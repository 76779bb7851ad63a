// The exception codes that the fault guard reports, beyond those platform/windows.h names, and
// their names for the user.
#pragma once

#include <string_view>

#include "platform/windows.h"

namespace cadhost::faults {

constexpr DWORD kIntegerOverflow = 0xC0000095;      // INT_MIN / -1 traps like a division by zero
constexpr DWORD kInPageError = 0xC0000006;          // a bus error: mapped memory that is not there
constexpr DWORD kDatatypeMisalignment = 0x80000002; // a bus error: a misaligned access
constexpr DWORD kAbort = 0x40000015;                // abort(): the code Windows gives a fatal end

// "access violation", "integer division by zero", ...; "unknown fault" for a code not listed.
std::string_view faultName(DWORD code);

} // namespace cadhost::faults
