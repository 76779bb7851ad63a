// The fault guard of the AutoLISP path.
#pragma once

#include "host/command_table.h"

// Runs handler under the platform's structured fault handler. Returns the handler's result, or
// 0 after a fault, which is shown in a message box with its exception code.
int runGuarded(CommandHandler handler);
