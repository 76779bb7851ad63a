// Handlers not built yet.
#include "host/arx.h"
#include "host/demand_load.h"

// Both handlers only print a notice and return 0.
int installDemandLoad() { acutPrintf("\nnot available yet"); return 0; }
int uninstallDemandLoad() { acutPrintf("\nnot available yet"); return 0; }
