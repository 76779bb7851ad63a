// The program: opens the drawing, loads the modules, runs the command loop, saves on request.
#pragma once

#include <string>
#include <vector>

namespace cadhost {

// Gives the rooms below the program what they reach through it (session().hooks): the command
// runner, AutoLISP's part in unloading a module and opening a drawing.
// runProgram does it first; a test that runs commands without runProgram does it itself.
void connectRooms();

// The arguments after the program name. Returns the exit status.
int runProgram(const std::vector<std::string>& arguments);

// Reads and runs commands until QUIT or the end of input.
void commandLoop();

} // namespace cadhost
