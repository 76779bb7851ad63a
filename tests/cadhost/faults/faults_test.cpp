/*
 * Checks that platformCallGuarded turns a fault in the function it calls into a returned exception
 * code and lets the program carry on. A test arms a fault, then calls through the guard a function
 * that reaches fireArmedFault, directly or by way of a host call. The armed fault is shared state:
 * it waits until it fires inside a guard and is then cleared. After the guard, the tests look at
 * signal handlers, the signal mask, nesting and the program state that a fault must put back.
 */
#include "cadhost/io/console.h"
#include "cadhost/faults/fault_guard.h"
#include "cadhost/faults/test_hook.h"
#include "cadhost/lisp/lisp.h"
#include "cadhost/modules/doc_manager.h"
#include "host/arx.h"
#include "tests/cadhost/lisp/hosting_restores.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>

using cadhost::faults::ArmedFault;

namespace {

// The 7 differs from the -1 and 0 that callers preset, so the result tells whether the function
// ran to its end.
int fireAndReturnSeven() {
  cadhost::faults::fireArmedFault();
  return 7;
}

// The blocked signals, as a bit set.
std::uint64_t currentMask() {
  sigset_t mask;
  sigemptyset(&mask);
  // With a null new set, sigprocmask changes nothing and only reports the current mask.
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  std::uint64_t bits = 0;
  // Signal s becomes bit s, so a blocked signal 11 gives 1 << 11 = 2048. The loop ends at 63, the
  // highest shift a 64-bit value allows.
  for (int s = 1; s < 64; ++s)
    if (sigismember(&mask, s) == 1) bits |= std::uint64_t{1} << s;
  return bits;
}

// Compares the handler address alone; flags and the handler's own mask are not looked at.
bool sameHandler(int signal, const struct sigaction& before) {
  struct sigaction now{};
  sigaction(signal, nullptr, &now);
  return now.sa_sigaction == before.sa_sigaction;
}

struct FaultCase {
  ArmedFault fault;
  DWORD code;
};

constexpr FaultCase kFaults[] = {
    {ArmedFault::access, EXCEPTION_ACCESS_VIOLATION},     {ArmedFault::divide, EXCEPTION_INT_DIVIDE_BY_ZERO},
    {ArmedFault::illegal, EXCEPTION_ILLEGAL_INSTRUCTION}, {ArmedFault::cpp, EXCEPTION_CPP},
    {ArmedFault::stackOverflow, EXCEPTION_STACK_OVERFLOW},
};

TEST(FaultGuard, CatchesEachFaultWithItsCodeAndCarriesOn) {
  // Handlers and mask are read before the first guarded call, so each pass is compared with the
  // state the test began with, not with what an earlier fault left.
  struct sigaction segvBefore{}, fpeBefore{};
  sigaction(SIGSEGV, nullptr, &segvBefore);
  sigaction(SIGFPE, nullptr, &fpeBefore);
  const std::uint64_t maskBefore = currentMask();
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    cadhost::faults::armFault(c.fault);
    // The function never returns -1, so finding it afterwards shows that the guard writes no
    // result when a fault cuts the call short.
    int result = -1;
    EXPECT_EQ(platformCallGuarded(fireAndReturnSeven, &result), c.code);
    EXPECT_EQ(result, -1) << "no result after a fault";
    EXPECT_FALSE(cadhost::faults::insideGuard());
    EXPECT_EQ(cadhost::faults::armedFault(), ArmedFault::none);
    EXPECT_EQ(currentMask(), maskBefore) << "signal mask restored";
    EXPECT_TRUE(sameHandler(SIGSEGV, segvBefore));
    EXPECT_TRUE(sameHandler(SIGFPE, fpeBefore));
    // And the same kind of fault is caught again.
    cadhost::faults::armFault(c.fault);
    // A signal left blocked or a handler left out of place by the first fault could show only
    // here. The fault has to be armed anew, because firing cleared it.
    EXPECT_EQ(platformCallGuarded(fireAndReturnSeven, &result), c.code);
  }
  // Nothing is armed any more, so the same function now returns normally: code 0, result 7.
  int result = 0;
  EXPECT_EQ(platformCallGuarded(fireAndReturnSeven, &result), 0u);
  EXPECT_EQ(result, 7);
}

TEST(FaultGuard, TheHookWaitsForAGuardAndNullIsAnAccessViolation) {
  cadhost::faults::armFault(ArmedFault::access);
  cadhost::faults::fireArmedFault(); // outside a guard: nothing happens
  EXPECT_EQ(cadhost::faults::armedFault(), ArmedFault::access);
  // Disarms the fault that is still waiting; otherwise it would fire in the next guarded call that
  // reaches the hook.
  cadhost::faults::armFault(ArmedFault::none);
  EXPECT_FALSE(cadhost::faults::armFault("nonsense"));
  int result = 0;
  EXPECT_EQ(platformCallGuarded(nullptr, &result), EXCEPTION_ACCESS_VIOLATION);
}

// A variable outside the functions, since a guarded function takes no arguments and its int result
// is already used for the insideGuard answer.
DWORD innerCode = 0;
int outerSawInner() {
  // Armed only once the outer guard is in force, so the inner call is the first to reach the hook.
  cadhost::faults::armFault(ArmedFault::divide);
  int ignored = 0;
  innerCode = platformCallGuarded(fireAndReturnSeven, &ignored);
  // Asked after the inner guard has returned: 1 means that leaving it led back to the outer guard
  // and not out of guarding altogether.
  return cadhost::faults::insideGuard() ? 1 : 0;
}

TEST(FaultGuard, NestedGuardsCatchTheirOwnFaults) {
  int result = 0;
  EXPECT_EQ(platformCallGuarded(outerSawInner, &result), 0u);
  EXPECT_EQ(innerCode, EXCEPTION_INT_DIVIDE_BY_ZERO);
  EXPECT_EQ(result, 1) << "the outer guard was still in force";
}

// A handler that opens the brackets of a command and faults before closing them.
int faultInsideBrackets() {
  testStateToRestore() = 5;
  AcApDocManager* manager = acDocManagerPtr();
  manager->disableDocumentActivation();
  manager->pushResourceHandle(reinterpret_cast<HINSTANCE>(0x1000));
  // With a fault armed, control does not come back from here. With none armed, the function
  // returns 0 and leaves its changes in place; the test below uses both.
  cadhost::faults::fireArmedFault();
  return 0;
}

TEST(FaultGuard, PutsBackTheStateItWasEnteredWith) {
  // The value 1 and the handle 0x2000 are set before the guard is entered, so a fault must lead
  // back to them and not to an empty state.
  testStateToRestore() = 1;
  AcApDocManager* manager = acDocManagerPtr();
  manager->pushResourceHandle(reinterpret_cast<HINSTANCE>(0x2000));
  cadhost::faults::armFault(ArmedFault::access);
  int result = 0;
  EXPECT_EQ(platformCallGuarded(faultInsideBrackets, &result), EXCEPTION_ACCESS_VIOLATION);
  EXPECT_EQ(testStateToRestore(), 1);
  EXPECT_TRUE(manager->isDocumentActivationEnabled());
  // The depth goes from 1 to 2 inside the call and back to 1, so the handle pushed before the
  // guard has to survive.
  EXPECT_EQ(cadhost::modules::resourceStackDepth(), 1u);
  EXPECT_EQ(cadhost::modules::currentResourceHandle(), reinterpret_cast<HINSTANCE>(0x2000));
  manager->popResourceHandle();

  // The fault was used up by the first call, so this one runs to its end.
  EXPECT_EQ(platformCallGuarded(faultInsideBrackets, &result), 0u);
  EXPECT_EQ(testStateToRestore(), 5) << "nothing is put back after a normal return";
  // Closes by hand what the normal return left open, so that later tests in this process do not
  // inherit it.
  manager->enableDocumentActivation();
  manager->popResourceHandle();
}

// A module function served through AutoLISP that makes a host call: the armed fault fires there.
int readsArguments() {
  acedGetArgs();
  return acedRetT();
}

TEST(FaultGuard, AFaultInAnAutoLispFunctionIsAnAutoLispError) {
  cadhost::lisp::resetForNewDrawing();
  // The 2 links the name to the function: acedRegFunc below registers readsArguments under the
  // same code.
  ASSERT_EQ(acedDefun("reads-arguments", 2), RTNORM);
  acedRegFunc(readsArguments, 2);
  struct Case {
    const char* kind;
    const char* transcript;
  } cases[] = {
      {"access", "T\n; error: exception C0000005 in function READS-ARGUMENTS\n"},
      {"divide", "T\n; error: exception C0000094 in function READS-ARGUMENTS\n"},
      {"cpp", "T\n; error: exception E06D7363 in function READS-ARGUMENTS\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    testing::internal::CaptureStdout();
    // Arming and calling stand on one line: the first expression prints T, and the second meets
    // the fault in acedGetArgs.
    cadhost::lisp::evaluateLine(std::string("(cadhost-arm-fault \"") + c.kind + "\") (reads-arguments)");
    // The fault is used up by now, so the same function answers T, which is the last line of the
    // expected transcript.
    cadhost::lisp::evaluateLine("(reads-arguments)");
    // Output still held by the console has to go out before the capture ends, or it would be
    // missing from the comparison.
    cadhost::flushOutput();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.transcript) + "T\n");
  }
  cadhost::lisp::resetForNewDrawing();
}

} // namespace
