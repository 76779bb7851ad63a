// A module whose commands fault for real, the way a careless module would: each first changes
// host state as a command in its context does (document activation off, its resources pushed,
// CMDECHO 0), then faults. "fault-probe" prints that state, "fault-ask" is transparent and asks
// for a text, "fault-modal" is an ordinary command that asks for one, "fault-abort" ends the
// program.
#include "host/arx.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/mman.h>

namespace cadhost::modules {
// Looked at by fault-probe, resolved against the host program when this module is loaded.
std::size_t resourceStackDepth();
} // namespace cadhost::modules

namespace {

volatile std::uintptr_t badAddress = 0;
volatile int divisor = 0;
volatile int sink = 0;
volatile int stopDepth = -1; // never reached

void takeHostState() {
  acDocManagerPtr()->disableDocumentActivation();
  acDocManagerPtr()->pushResourceHandle(nullptr);
  EntityList off{};
  off.restype = RTSHORT;
  off.resval.rint = 0;
  acedSetVar("CMDECHO", &off);
  acutPrintf("\nstate taken, now the fault");
}

__attribute__((noinline, no_sanitize("address", "undefined"))) void writeThroughNull() {
  takeHostState();
  *reinterpret_cast<volatile int*>(badAddress) = 1;
}

__attribute__((noinline, no_sanitize("address", "undefined"))) void divideByZero() {
  takeHostState();
  sink = (sink + 7) / divisor;
}

__attribute__((noinline)) void illegalInstruction() {
  takeHostState();
  __builtin_trap();
}

// Memory mapped from a file that has no bytes there.
__attribute__((noinline, no_sanitize("address", "undefined"))) void busError() {
  takeHostState();
  std::FILE* file = std::tmpfile();
  void* mapped = file != nullptr ? mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fileno(file), 0)
                                 : MAP_FAILED;
  if (mapped == MAP_FAILED) return;
  *static_cast<volatile int*>(mapped) = 1;
}

__attribute__((noinline, no_sanitize("address", "undefined"))) int recurse(int depth) {
  volatile char buffer[512];
  buffer[0] = static_cast<char>(depth);
  if (depth == stopDepth) return 0;
  return recurse(depth + 1) + buffer[0];
}

void throwException() {
  takeHostState();
  throw std::runtime_error("thrown by fault-throw");
}

void stackOverflow() {
  takeHostState();
  sink = recurse(0);
}

// Ends the whole program, as a fault that no guard catches would.
void abortProgram() {
  acutPrintf("\nthe last line before the end\n");
  std::abort();
}

void probe() {
  EntityList echo{};
  acedGetVar("CMDECHO", &echo);
  acutPrintf("\nactivation %s, resources pushed %d, CMDECHO %d",
             acDocManagerPtr()->isDocumentActivationEnabled() ? "enabled" : "disabled",
             static_cast<int>(cadhost::modules::resourceStackDepth()), static_cast<int>(echo.resval.rint));
}

void ask() {
  char text[133] = {};
  if (acedGetString(0, "\nfault-ask text: ", text) == RTNORM) acutPrintf("\nfault-ask got \"%s\"", text);
}

AcEdCommandStack* commandStack() {
  return static_cast<AcEdCommandStack*>(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
}

constexpr std::int32_t kModal = 0;
constexpr std::int32_t kTransparent = 1;

struct Command {
  const char* name;
  std::int32_t flags;
  AcRxFunctionPtr function;
};

constexpr Command kCommands[] = {
    {"fault-access", kModal, writeThroughNull}, {"fault-divide", kModal, divideByZero},
    {"fault-illegal", kModal, illegalInstruction}, {"fault-bus", kModal, busError},
    {"fault-stack", kModal, stackOverflow},     {"fault-throw", kModal, throwException},
    {"fault-probe", kModal, probe},
    {"fault-ask", kTransparent, ask},           {"fault-modal", kModal, ask},
    {"fault-abort", kModal, abortProgram},
};

} // namespace

extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message, void* applicationId) {
  switch (message) {
  case AcRx::kInitAppMsg:
    static_cast<AcRxDynamicLinker*>(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER))->unlockApplication(applicationId);
    for (const Command& c : kCommands) commandStack()->addCommand("Faulting", c.name, nullptr, c.flags, c.function);
    break;
  case AcRx::kUnloadAppMsg: commandStack()->removeGroup("Faulting"); break;
  default: break;
  }
  return AcRx::kRetOK;
}
