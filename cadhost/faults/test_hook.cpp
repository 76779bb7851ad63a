#include "cadhost/faults/test_hook.h"

#include "cadhost/faults/fault_guard.h"

#include <cstdint>
#include <stdexcept>

namespace cadhost::faults {
namespace {

ArmedFault armed = ArmedFault::none;
bool armedAtInput = false;

// The faults are real: the compiler sees neither the address nor the divisor, and the
// sanitizers are told to leave these instructions alone so the hardware raises the fault.
volatile std::uintptr_t badAddress = 0x10;
volatile int divisor = 0;
volatile int sink = 0;
volatile int stopDepth = -1; // never reached

__attribute__((noinline, no_sanitize("address", "undefined"))) void invalidWrite() {
  *reinterpret_cast<volatile int*>(badAddress) = 1;
}

__attribute__((noinline, no_sanitize("address", "undefined"))) void divideByZero() {
  const int dividend = sink + 7;
  sink = dividend / divisor;
}

__attribute__((noinline)) void illegalInstruction() { __builtin_trap(); }

// Each level keeps a live buffer, so the recursion can neither be folded nor made a loop.
__attribute__((noinline, no_sanitize("address", "undefined"))) int exhaustStack(int depth) {
  volatile char buffer[512];
  buffer[0] = static_cast<char>(depth);
  if (depth == stopDepth) return 0;
  return exhaustStack(depth + 1) + buffer[0];
}

} // namespace

bool armFault(std::string_view kind) {
  constexpr std::string_view kAtInput = "@input";
  const bool atInput = kind.ends_with(kAtInput);
  if (atInput) kind.remove_suffix(kAtInput.size());
  if (kind == "access") armed = ArmedFault::access;
  else if (kind == "divide") armed = ArmedFault::divide;
  else if (kind == "illegal") armed = ArmedFault::illegal;
  else if (kind == "cpp") armed = ArmedFault::cpp;
  else if (kind == "stack") armed = ArmedFault::stackOverflow;
  else return false;
  armedAtInput = atInput;
  return true;
}

void armFault(ArmedFault fault) {
  armed = fault;
  armedAtInput = false;
}
ArmedFault armedFault() { return armed; }

namespace {

void fire() {
  const ArmedFault fault = armed;
  armed = ArmedFault::none;
  switch (fault) {
  case ArmedFault::access: invalidWrite(); break;
  case ArmedFault::divide: divideByZero(); break;
  case ArmedFault::illegal: illegalInstruction(); break;
  case ArmedFault::cpp: throw std::runtime_error("cadhost test hook: armed C++ exception");
  case ArmedFault::stackOverflow: sink = exhaustStack(0); break;
  case ArmedFault::none: break;
  }
}

} // namespace

void fireArmedFault() {
  if (armed != ArmedFault::none && !armedAtInput && insideGuard()) fire();
}

void fireArmedFaultAtInput() {
  if (armed != ArmedFault::none && armedAtInput && insideGuard()) fire();
}

} // namespace cadhost::faults
