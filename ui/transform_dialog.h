#pragma once
// The main command (rows "Tarvelin" and "tarv"): runs one image fit through the dialog.
int runTransformCommand();
