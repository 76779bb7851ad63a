// Handlers not built yet.
#include "commands/draw_order.h"
#include "commands/image_shear.h"
#include "host/arx.h"

// Each handler here only prints the notice and returns 0, leaving the drawing unread and
// unchanged.
int shearImage() { acutPrintf("\nnot available yet"); return 0; }
int sendToBack() { acutPrintf("\nnot available yet"); return 0; }
int bringToFront() { acutPrintf("\nnot available yet"); return 0; }
