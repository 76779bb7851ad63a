// platformCallGuarded: hardware faults become a jump back to the guard (signal handlers on an
// alternate stack, so a stack overflow can be caught too), C++ exceptions are caught by type.
// The handlers are installed while a guard is running, over whatever was there before (the
// sanitizers' own among them), and the previous ones are put back when the outermost guard ends.
// A guard that catches abort() too installs its SIGABRT handler for its own run alone.
#include "cadhost/faults/fault_guard.h"

#include "cadhost/faults/fault_codes.h"

#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <pthread.h>
#include <ucontext.h>
#include <vector>

namespace cadhost::faults {
namespace {

struct GuardFrame {
  sigjmp_buf jump;
  volatile DWORD code = 0;
  GuardFrame* outer = nullptr;
  std::uintptr_t stackMark = 0; // an address in the guard's own frame
  bool catchesAbort = false;
  struct sigaction previousAbort{};
};

GuardFrame* innermost = nullptr;

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction previousActions[std::size(kSignals)];
stack_t previousAltStack;

// The handler's own stack: room for the handler when the thread's stack is used up.
constexpr std::size_t kAltStackSize = 256 * 1024;
alignas(16) unsigned char altStack[kAltStackSize];

std::uintptr_t stackPointer(const void* context) {
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.sp);
#else
  (void)uc;
  return 0;
#endif
}

// A fault just below the stack pointer, below the guard's frame, is the stack running out.
bool isStackOverflow(const siginfo_t* info, const void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  const std::uintptr_t sp = stackPointer(context);
  if (sp == 0 || innermost == nullptr || address >= innermost->stackMark) return false;
  constexpr std::uintptr_t kReach = 256 * 1024;
  return address + kReach >= sp && address <= sp + kReach;
}

DWORD codeFor(int signal, const siginfo_t* info, const void* context) {
  switch (signal) {
  case SIGFPE:
    return info->si_code == FPE_INTOVF ? kIntegerOverflow : EXCEPTION_INT_DIVIDE_BY_ZERO;
  case SIGILL:
    return EXCEPTION_ILLEGAL_INSTRUCTION;
  case SIGBUS:
    return info->si_code == BUS_ADRALN ? kDatatypeMisalignment : kInPageError;
  default:
    return isStackOverflow(info, context) ? EXCEPTION_STACK_OVERFLOW : EXCEPTION_ACCESS_VIOLATION;
  }
}

// An abort goes to the innermost guard that catches one; the guards inside it are left as a
// fault leaves the frames inside a guard.
void onAbort(int signal) {
  GuardFrame* frame = innermost;
  while (frame != nullptr && !frame->catchesAbort) frame = frame->outer;
  if (frame == nullptr) {
    struct sigaction fallback{};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    return; // abort() raises it again
  }
  frame->code = kAbort;
  siglongjmp(frame->jump, 1);
}

void onFault(int signal, siginfo_t* info, void* context) {
  GuardFrame* frame = innermost;
  if (frame == nullptr) {
    // Not ours: let the previous handler see the fault when the instruction runs again.
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
      if (kSignals[i] == signal) sigaction(signal, &previousActions[i], nullptr);
    return;
  }
  frame->code = codeFor(signal, info, context);
  siglongjmp(frame->jump, 1);
}

void installHandlers() {
  stack_t alt{};
  alt.ss_sp = altStack;
  alt.ss_size = kAltStackSize;
  alt.ss_flags = 0;
  sigaltstack(&alt, &previousAltStack);
  struct sigaction action{};
  action.sa_sigaction = onFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &previousActions[i]);
}

void removeHandlers() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previousActions[i], nullptr);
  // Another alternate stack (a sanitizer's) is put back; none means ours is switched off.
  if ((previousAltStack.ss_flags & SS_DISABLE) != 0) {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
  } else {
    sigaltstack(&previousAltStack, nullptr);
  }
}

__attribute__((noinline)) DWORD callCatchingExceptions(int (*function)(), int* result) {
  try {
    const int value = function();
    if (result != nullptr) *result = value;
    return 0;
  } catch (...) {
    return EXCEPTION_CPP;
  }
}

DWORD callGuarded(int (*function)(), int* result, bool catchesAbort) {
  if (function == nullptr) return EXCEPTION_ACCESS_VIOLATION; // a call through null, as on Windows

  std::vector<Restore> restore;
  for (const StateToRestore& state : statesToRestore()) restore.push_back(state.snapshot());

  GuardFrame frame;
  frame.outer = innermost;
  frame.stackMark = reinterpret_cast<std::uintptr_t>(&frame);
  frame.catchesAbort = catchesAbort;
  if (innermost == nullptr) installHandlers();
  if (catchesAbort) {
    struct sigaction action{};
    action.sa_handler = onAbort;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGABRT, &action, &frame.previousAbort);
  }
  innermost = &frame;

  // sigsetjmp with a saved mask: the jump back also unblocks the signal being handled.
  if (sigsetjmp(frame.jump, 1) == 0) frame.code = callCatchingExceptions(function, result);
  const DWORD code = frame.code;

  innermost = frame.outer;
  if (catchesAbort) sigaction(SIGABRT, &frame.previousAbort, nullptr);
  if (innermost == nullptr) removeHandlers();
  if (code != 0)
    for (auto it = restore.rbegin(); it != restore.rend(); ++it)
      if (*it) (*it)();
  return code;
}

} // namespace

bool insideGuard() { return innermost != nullptr; }

DWORD callGuardedCatchingAbort(int (*function)(), int* result) { return callGuarded(function, result, true); }

} // namespace cadhost::faults

extern "C" DWORD platformCallGuarded(int (*function)(), int* result) {
  return cadhost::faults::callGuarded(function, result, false);
}
