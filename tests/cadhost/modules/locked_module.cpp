// A module that never unlocks itself, one that refuses to initialise, and one whose
// initialisation makes a host call (where a test may have armed a fault).
#include "host/arx.h"

extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message, void*) {
#if defined(REFUSE_INIT)
  if (message == AcRx::kInitAppMsg) return AcRx::kRetError;
#elif defined(HOST_CALL_IN_INIT)
  if (message == AcRx::kInitAppMsg) acedGetArgs();
#else
  (void)message;
#endif
  return AcRx::kRetOK;
}
