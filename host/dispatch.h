// The two functions every table command and AutoLISP function is registered with.
#pragma once

#include <string_view>

#include "host/command_table.h"

// Finds the row from the running command's name (CMDNAMES) and runs its handler.
void dispatchCommand();
// Finds the row from the AutoLISP function code and runs its handler under the fault guard.
// Always returns 0.
int dispatchLispFunction();

// The row a CMDNAMES value names: the part after its last apostrophe, compared without regard
// to letter case with each row's global and local name. Null when no row matches.
const CommandEntry* findCommandRow(std::string_view commandNames);
