// COMMANDS, ARXLOAD and ARXUNLOAD: the commands of the command stack and the modules loaded.
#include "cadhost/io/console.h"
#include "cadhost/commands/builtin_commands.h"
#include "cadhost/editor/input/prompts.h"
#include "cadhost/modules/command_stack.h"
#include "cadhost/modules/loader.h"
#include "host/arx.h"

namespace cadhost {

// Lists the built-in table first, then the commands that modules registered, group by group with
// their global and local names.
void commandsCommand() {
  std::string line = "Built-in commands:";
  // The table carries no count; the row with a null name ends the walk.
  for (const BuiltinCommand* row = kBuiltinCommands; row->name; ++row) line += std::string(" ") + row->name;
  print(line + "\n");
  for (const auto& group : modules::commandGroups()) {
    print("Group " + latin1ToUtf8(group.name) + ":\n");
    for (const auto& command : group.commands)
      print("  " + latin1ToUtf8(command.globalName) + "  (local name " + latin1ToUtf8(command.localName) + ")\n");
  }
}

// A blank answer ends the command silently. The loader's message is printed whatever the outcome,
// as success is not looked at here.
void arxloadCommand() {
  const TextAnswer name = askText("Module file to load: ", true);
  if (name.status != RTNORM || trimBlanks(name.text).empty()) return;
  const auto result = modules::loadModule(trimBlanks(name.text));
  if (!result.message.empty()) print(result.message + "\n");
}

// Works as ARXLOAD does: the name is trimmed, and the unloader's message is the only report.
void arxunloadCommand() {
  const TextAnswer name = askText("Module to unload: ", true);
  if (name.status != RTNORM || trimBlanks(name.text).empty()) return;
  const auto result = modules::unloadModule(trimBlanks(name.text));
  if (!result.message.empty()) print(result.message + "\n");
}

} // namespace cadhost
