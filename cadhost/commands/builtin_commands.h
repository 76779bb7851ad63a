// cadhost's own commands: one table of {global name, function}, ended by a null row. The
// command line, acedCommand and COMMANDS all walk this table.
#pragma once

#include <string_view>

namespace cadhost {

struct BuiltinCommand {
  const char* name; // global name, upper case
  void (*run)();
  const char* summary;
  bool transparent = false; // may run at a prompt of another command, typed with a leading '
};

extern const BuiltinCommand kBuiltinCommands[];

// The row with this name (upper case, no prefixes), or null.
const BuiltinCommand* findBuiltinCommand(std::string_view name);

// The commands of the table, each in its own file.
void lineCommand();
void eraseCommand();
void listCommand();
void saveCommand();
void saveAsCommand();
void quitCommand();
void openCommand();
void newCommand();
void redrawCommand();
void setvarCommand();
void commandsCommand();
void arxloadCommand();
void arxunloadCommand();
void copyCommand();
void plotCommand();
void imageattachCommand();
void gcpimportCommand();
void layerCommand();
void chpropCommand();
void gcpexportCommand();
void uCommand();
void undoCommand();
void redoCommand();

} // namespace cadhost
