// The program: opens the drawing, loads the modules, runs the command loop, saves on request.
#pragma once

#include <string>
#include <vector>

namespace cadhost {

// The arguments after the program name. Returns the exit status.
int runProgram(const std::vector<std::string>& arguments);

// Reads and runs commands until QUIT or the end of input.
void commandLoop();

} // namespace cadhost
