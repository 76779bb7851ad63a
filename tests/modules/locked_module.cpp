// A module that never unlocks itself, and one that refuses to initialise.
#include "host/arx.h"

extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message, void*) {
#ifdef REFUSE_INIT
  if (message == AcRx::kInitAppMsg) return AcRx::kRetError;
#else
  (void)message;
#endif
  return AcRx::kRetOK;
}
