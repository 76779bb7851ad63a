// The two actions the dialogs share that open a document with the shell.
#pragma once

// The maker's web page, or null where the build sets none.
const char* makerWebAddress();

// Prints "\nTarvelin-Hilfe" and opens the compiled help beside the module: the module's path with
// ".chm" in place of its last four characters. Opens nothing when the module is not loaded under
// the file name "Tarvelin.arx".
void openCompiledHelp();

// Opens makerWebAddress() with the shell; does nothing without it.
void openMakerWebPage();
