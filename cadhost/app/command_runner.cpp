// Runs a command by name: a module's command from the command stack or one of cadhost's own.
#include <exception>

#include "cadhost/app/console.h"
#include "cadhost/app/session.h"
#include "cadhost/commands/builtin_commands.h"
#include "cadhost/editor/input_parser.h"
#include "cadhost/modules/command_stack.h"
#include "cadhost/registry/demand_load.h"

namespace cadhost {
namespace {

// A command that ends by an exception must not take the program with it.
template <typename Run>
void runCaught(const std::string& globalName, Run run) {
  try {
    run();
  } catch (const std::exception& e) {
    print("\nCommand " + upperAscii(globalName) + " ended by an exception: " + e.what() + "\n");
  } catch (...) {
    print("\nCommand " + upperAscii(globalName) + " ended by an exception.\n");
  }
}

bool runModuleCommand(const std::string& name) {
  const auto command = modules::findCommand(name);
  if (!command || !command->function) return false;
  const std::string globalName = latin1ToUtf8(command->globalName);
  RunningCommand running(globalName);
  runCaught(globalName, command->function);
  return true;
}

bool runBuiltinCommand(const std::string& name) {
  const BuiltinCommand* command = findBuiltinCommand(name);
  if (!command) return false;
  RunningCommand running(command->name);
  runCaught(command->name, command->run);
  return true;
}

void sayUnknown(std::string_view name) {
  print("Unknown command \"" + std::string(name) + "\". COMMANDS lists the commands.\n");
}

} // namespace

CommandOutcome runCommand(std::string_view typedName) {
  const std::string_view typed = trimBlanks(typedName);
  const auto word = parseCommandWord(typed);
  if (!word) {
    sayUnknown(typed);
    return CommandOutcome::unknown;
  }
  // A '.' among the prefixes asks for the built-in command even where a module redefines it.
  const std::size_t prefixEnd = typed.find_first_not_of("'_.");
  const bool builtinFirst = typed.substr(0, prefixEnd).find('.') != std::string_view::npos;
  const bool ran = builtinFirst ? (runBuiltinCommand(word->name) || runModuleCommand(word->name))
                                : (runModuleCommand(word->name) || runBuiltinCommand(word->name));
  if (ran) return CommandOutcome::done;
  // A command registered for demand loading loads its module and runs.
  if (demandLoadCommand(word->name) && runModuleCommand(word->name)) return CommandOutcome::done;
  sayUnknown(word->name);
  return CommandOutcome::unknown;
}

} // namespace cadhost
