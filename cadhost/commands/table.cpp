/*
 * Ties the names of the built-in commands to the functions that run them and to a line of
 * description. Lookup walks the rows from the top to a closing row with a null name, and the
 * COMMANDS listing walks the same table, so a command added as a row is both found and listed.
 */
#include "cadhost/commands/builtin_commands.h"
#include "cadhost/view/view_command.h"

namespace cadhost {

// New rows go before the last one, whose null name stops the loops; anything after it would never
// be reached. Rows that leave out the fourth value get that field's default.
const BuiltinCommand kBuiltinCommands[] = {
    {"LINE", lineCommand, "draws lines from point to point"},
    {"ERASE", eraseCommand, "erases objects"},
    {"COPY", copyCommand, "copies objects by a displacement"},
    {"LIST", listCommand, "lists objects"},
    {"REDRAW", redrawCommand, "clears temporary vectors", true},
    {"SETVAR", setvarCommand, "shows or changes a system variable", true},
    {"OPEN", openCommand, "opens a drawing in place of the current one"},
    {"NEW", newCommand, "starts a new empty drawing in place of the current one"},
    {"SAVE", saveCommand, "saves the drawing"},
    {"SAVEAS", saveAsCommand, "saves the drawing under a new name"},
    {"QUIT", quitCommand, "ends the program"},
    {"COMMANDS", commandsCommand, "lists the commands", true},
    {"ARXLOAD", arxloadCommand, "loads a module"},
    {"ARXUNLOAD", arxunloadCommand, "unloads a module"},
    {"IMAGEATTACH", imageattachCommand, "attaches a raster image"},
    {"PLOT", plotCommand, "plots the drawing to an SVG file (rasters downsampled; PLOTQUALITY 1: every pixel)", true},
    {"LAYER", layerCommand, "makes, sets, turns on and off, freezes, thaws, locks and lists layers"},
    {"CHPROP", chpropCommand, "puts objects on another layer or gives them another colour"},
    {"GCPIMPORT", gcpimportCommand, "draws the control points of a QGIS .points file as lines"},
    {"GCPEXPORT", gcpexportCommand, "writes an image's control lines as a QGIS .points file"},
    {"U", uCommand, "undoes the last command"},
    {"UNDO", undoCommand, "undoes the last commands"},
    {"REDO", redoCommand, "takes again what the last U or UNDO undid"},
    {"VIEW", viewCommand, "shows the drawing live in a browser and takes clicks at its prompts", true},
    {nullptr, nullptr, nullptr},
};

// Compares characters, not pointers, and minds case: "LINE" finds its row, "line" gives null.
// Callers must therefore pass the name in capitals and check the result. The pointer refers to the
// static table and stays valid.
const BuiltinCommand* findBuiltinCommand(std::string_view name) {
  for (const BuiltinCommand* row = kBuiltinCommands; row->name; ++row)
    if (name == row->name) return row;
  return nullptr;
}

} // namespace cadhost
