/*
 * Turns an exception code into words by searching a small constant table from the top. The names
 * are views of string literals, so a caller may keep one for as long as the program runs without
 * copying it.
 */
#include "cadhost/faults/fault_codes.h"

namespace cadhost::faults {
namespace {

struct FaultName {
  DWORD code;
  std::string_view name;
};

constexpr FaultName kNames[] = {
    {EXCEPTION_ACCESS_VIOLATION, "access violation"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "integer division by zero"},
    {kIntegerOverflow, "integer overflow"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "illegal instruction"},
    {EXCEPTION_STACK_OVERFLOW, "stack overflow"},
    {kInPageError, "bus error"},
    {kDatatypeMisalignment, "bus error (misaligned access)"},
    {EXCEPTION_CPP, "C++ exception"},
    {kAbort, "abort"},
};

} // namespace

std::string_view faultName(DWORD code) {
  for (const FaultName& row : kNames)
    if (row.code == code) return row.name;
  return "unknown fault";
}

} // namespace cadhost::faults
