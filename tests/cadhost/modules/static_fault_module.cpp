// A module whose static constructor (FAULT_AT_LOAD) or destructor (FAULT_AT_UNLOAD) faults for
// real, in the way FAULT_KIND names: 1 a write through null, 2 a division by zero, 3 an illegal
// instruction, 4 abort(). Its command "static-probe" says it is alive.
#include "host/arx.h"

#include <cstdint>
#include <cstdlib>

namespace {

volatile std::uintptr_t badAddress = 0;
volatile int divisor = 0;
volatile int sink = 0;

__attribute__((noinline, no_sanitize("address", "undefined"))) void fault() {
  switch (FAULT_KIND) {
  case 1: *reinterpret_cast<volatile int*>(badAddress) = 1; break;
  case 2: sink = (sink + 7) / divisor; break;
  case 3: __builtin_trap();
  default: std::abort();
  }
}

struct FaultsOnce {
  FaultsOnce() {
#ifdef FAULT_AT_LOAD
    fault();
#endif
  }
  ~FaultsOnce() {
#ifdef FAULT_AT_UNLOAD
    fault();
#endif
  }
};
FaultsOnce faultsOnce;

void probe() { acutPrintf("\nstatic-probe is alive"); }

AcEdCommandStack* commandStack() {
  return static_cast<AcEdCommandStack*>(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
}

} // namespace

extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message, void* applicationId) {
  switch (message) {
  case AcRx::kInitAppMsg:
    static_cast<AcRxDynamicLinker*>(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER))->unlockApplication(applicationId);
    commandStack()->addCommand("StaticFault", "static-probe", nullptr, 0, probe);
    break;
  case AcRx::kUnloadAppMsg: commandStack()->removeGroup("StaticFault"); break;
  default: break;
  }
  return AcRx::kRetOK;
}
