// The module's own instance handle: the resource handle its commands make current.
#pragma once

#include "host/arx.h"

// Recorded when the host maps the module, cleared when it unmaps it.
extern HINSTANCE moduleInstance;
