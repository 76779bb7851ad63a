// A module that calls a host function the host does not have.
#include "host/arx.h"

extern "C" int acedFunctionTheHostLacks();

extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message, void*) {
  if (message == AcRx::kInitAppMsg) acedFunctionTheHostLacks();
  return AcRx::kRetOK;
}
