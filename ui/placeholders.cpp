// Handlers not built yet.
#include "host/arx.h"
#include "ui/about_dialog.h"
#include "ui/overview_dialog.h"
#include "ui/resources.h"
#include "ui/transform_dialog.h"

int runTransformCommand() { acutPrintf("\nnot available yet"); return 0; }
// ui/about_dialog.cpp defines this function too, so a program can link only one of the two.
int runAboutDialog() { acutPrintf("\nnot available yet"); return 0; }
int runOverview() { acutPrintf("\nnot available yet"); return 0; }
// Null arrays with counts of 0 leave nothing to search.
const ResourceTable kModuleResources{nullptr, 0, nullptr, 0};
