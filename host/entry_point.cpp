// The host sends its application messages here.
#include "host/arx.h"
#include "host/lifecycle.h"

namespace {

void unlockInDynamicLinker(void* applicationId) {
  AcRxDictionary* registry = acrxSysRegistry();
  if (registry == nullptr) return;
  if (auto* linker = static_cast<AcRxDynamicLinker*>(registry->at(ACRX_DYNAMIC_LINKER)))
    linker->unlockApplication(applicationId);
}

} // namespace

extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message, void* applicationId) {
  switch (message) {
  case AcRx::kInitAppMsg:
    acrxRegisterAppMDIAware(applicationId);
    // ARX applications start out locked in memory; unlocking lets the user unload this one while
    // the host keeps running.
    unlockInDynamicLinker(applicationId);
    initModule();
    break;
  case AcRx::kUnloadAppMsg:
    unloadModule();
    break;
  case AcRx::kLoadDwgMsg:
    // AutoLISP functions belong to a single drawing, so they are defined on each of these
    // messages, while commands are registered once.
    defineLispFunctions();
    break;
  default:
    break;
  }
  return AcRx::kRetOK;
}
