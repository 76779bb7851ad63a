/*
 * Defines the command rows as constant-initialized data, so no start-up code has to fill them.
 * Moving a row changes its AutoLISP function code, since registration and dispatch both use the
 * index.
 */
#include "host/command_table.h"

#include "commands/draw_order.h"
#include "commands/image_shear.h"
#include "host/demand_load.h"
#include "host/latin1.h"
#include "ui/about_dialog.h"
#include "ui/transform_dialog.h"

namespace {
constexpr auto kAboutDescription = latin1("Info über TARVELIN");
}

// "tarv-about" has lispFunction 0, so it is a command only; its rank 224 is below 255, which keeps
// it in the overview.
constinit const CommandEntry CommandTable[kCommandRowCount + 1] = {
    {0, 1, 2, "Tarvelin", nullptr, runTransformCommand, "Tarvelin"},
    {0, 1, 3, "tarv", nullptr, runTransformCommand, "Tarvelin (synonym)"},
    {0, 1, 4, "tarv-shear", nullptr, shearImage, "Bild scheren"},
    {0, 1, 5, "tarv-nh", nullptr, sendToBack, "Objekte in den Hintergrund stellen"},
    {0, 1, 6, "tarv-nv", nullptr, bringToFront, "Objekte in den Vordergrund stellen"},
    {0, 1, 7, "tarv-install", nullptr, installDemandLoad, "TARVELIN initialisieren"},
    {0, 1, 7, "tarv-uninstall", nullptr, uninstallDemandLoad, "TARVELIN de-installieren"},
    {0, 0, 224, "tarv-about", nullptr, runAboutDialog, kAboutDescription.c_str()},
    {0, 0, 0, nullptr, nullptr, nullptr, nullptr},
};
