// Runs a command by name: a module's command from the command stack or one of cadhost's own.
// A module's command runs under the fault guard: a hardware fault or an exception in it ends
// that command alone, and what it changed in the host is put back (see fault_recovery.cpp).
#include <cstdio>
#include <exception>

#include "cadhost/app/command_runner.h"
#include "cadhost/app/command_step.h"
#include "cadhost/io/console.h"
#include "cadhost/io/long_work.h"
#include "cadhost/session/session.h"
#include "cadhost/commands/builtin_commands.h"
#include "cadhost/editor/input/input_parser.h"
#include "cadhost/faults/fault_codes.h"
#include "cadhost/modules/command_stack.h"
#include "cadhost/modules/loader.h"
#include "cadhost/modules/module_calls.h"
#include "cadhost/registry/demand_load.h"

namespace cadhost {
namespace {

// The command flag of the host's command stack that lets a command run at another's prompt.
constexpr std::int32_t kTransparentFlag = 1;

// A command that ends by an exception must not take the program with it.
template <typename Run>
bool runCaught(const std::string& globalName, Run run) {
  try {
    run();
    return true;
  } catch (const WorkCancelled&) {
    markCommandCancelled(); // its step, or the outermost's, puts back what it did
  } catch (const std::exception& e) {
    print("\nCommand " + upperAscii(globalName) + " ended by an exception: " + e.what() + "\n");
  } catch (...) {
    print("\nCommand " + upperAscii(globalName) + " ended by an exception.\n");
  }
  return false;
}

// platformCallGuarded calls a function without arguments: the command being run waits here.
AcRxFunctionPtr pendingCommand = nullptr;

int callPendingCommand() {
  pendingCommand();
  return 0;
}

void reportFault(const std::string& globalName, const modules::RegisteredCommand& command, DWORD code) {
  const auto* module = modules::findModuleByInstance(command.module);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(code));
  print(std::string(outputMidLine() ? "\n" : "") + "Command " + upperAscii(globalName) + " ended by a fault" +
        (module != nullptr ? " in module " + module->fileName : std::string()) + ": " +
        std::string(faults::faultName(code)) + " (code " + hex + "). The command was cancelled.\n");
}

bool runGuardedCommand(const std::string& globalName, const modules::RegisteredCommand& command) {
  const modules::ModuleCall counted(command.module);
  const AcRxFunctionPtr outer = pendingCommand;
  pendingCommand = command.function;
  const DWORD fault = platformCallGuarded(callPendingCommand, nullptr);
  pendingCommand = outer;
  if (fault != 0) reportFault(globalName, command, fault);
  return fault == 0;
}

// How deeply transparent commands run now: one may not start inside another.
int transparentDepth = 0;

// Marks a command as running transparently for its lifetime, if it does.
class TransparentRun {
public:
  explicit TransparentRun(bool transparent) : counted_(transparent) { transparentDepth += counted_ ? 1 : 0; }
  ~TransparentRun() { transparentDepth -= counted_ ? 1 : 0; }
  TransparentRun(const TransparentRun&) = delete;
  TransparentRun& operator=(const TransparentRun&) = delete;

private:
  bool counted_;
};

// True when the command may run here: typed with an apostrophe at a prompt of a running
// command, only a command made to be transparent may, and never inside another transparent one.
bool mayRun(const std::string& shownName, bool transparentCommand, bool typedTransparent) {
  if (!typedTransparent || session().commandNames.empty()) return true;
  if (transparentDepth > 0) {
    print("'" + shownName + " cannot run inside the transparent command " + session().commandNames.back() +
          ".\n");
    return false;
  }
  if (!transparentCommand) {
    print(shownName + " cannot be used transparently: type it at the command prompt.\n");
    return false;
  }
  return true;
}

bool runModuleCommand(const std::string& name, bool typedTransparent) {
  const auto command = modules::findCommand(name);
  if (!command || !command->function) return false;
  const std::string globalName = latin1ToUtf8(command->globalName);
  if (!mayRun(upperAscii(globalName), (command->flags & kTransparentFlag) != 0, typedTransparent)) return true;
  const bool transparent = typedTransparent && !session().commandNames.empty();
  const TransparentRun nested(transparent);
  RunningCommand running(globalName);
  CommandStep step(globalName, transparent);
  step.finish(runGuardedCommand(globalName, *command));
  return true;
}

bool runBuiltinCommand(const std::string& name, bool typedTransparent) {
  const BuiltinCommand* command = findBuiltinCommand(name);
  if (!command) return false;
  if (!mayRun(command->name, command->transparent, typedTransparent)) return true;
  const bool transparent = typedTransparent && !session().commandNames.empty();
  const TransparentRun nested(transparent);
  RunningCommand running(command->name);
  CommandStep step(command->name, transparent);
  step.finish(runCaught(command->name, command->run));
  return true;
}

void sayUnknown(std::string_view name) {
  print("Unknown command \"" + std::string(name) + "\". COMMANDS lists the commands.\n");
}

} // namespace

CommandOutcome runTypedCommand(std::string_view typedName) {
  const std::string_view typed = trimBlanks(typedName);
  const auto word = parseCommandWord(typed);
  if (!word) {
    sayUnknown(typed);
    return CommandOutcome::unknown;
  }
  // A '.' among the prefixes asks for the built-in command even where a module redefines it.
  const std::size_t prefixEnd = typed.find_first_not_of("'_.");
  const bool builtinFirst = typed.substr(0, prefixEnd).find('.') != std::string_view::npos;
  const bool quoted = word->transparent;
  const bool ran = builtinFirst ? (runBuiltinCommand(word->name, quoted) || runModuleCommand(word->name, quoted))
                                : (runModuleCommand(word->name, quoted) || runBuiltinCommand(word->name, quoted));
  if (ran) return CommandOutcome::done;
  // A command registered for demand loading loads its module and runs.
  if (demandLoadCommand(word->name) && runModuleCommand(word->name, quoted)) return CommandOutcome::done;
  sayUnknown(word->name);
  return CommandOutcome::unknown;
}

std::function<void()> transparentRunsSnapshot() {
  return [depth = transparentDepth] { transparentDepth = depth; };
}

} // namespace cadhost
