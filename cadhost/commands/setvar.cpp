// SETVAR: shows a system variable and asks for a new value.
#include "cadhost/io/console.h"
#include "cadhost/commands/builtin_commands.h"
#include "cadhost/editor/input/prompts.h"
#include "cadhost/editor/system_variables.h"
#include "host/arx.h"

namespace cadhost {

// Shows the current value inside the prompt for the new one, so looking and changing are one
// command; Enter keeps the value.
void setvarCommand() {
  const TextAnswer name = askText("Variable name: ", false);
  if (name.status != RTNORM || trimBlanks(name.text).empty()) return;
  const SystemVariable* variable = findSystemVariable(trimBlanks(name.text));
  if (!variable) {
    print("Unknown variable " + upperAscii(trimBlanks(name.text)) + ".\n");
    return;
  }
  const std::string current = formatVariableValue(variable->read());
  // A variable without a write function is read only, so it is shown and nothing is asked.
  if (!variable->write) {
    print(std::string(variable->name) + " = " + current + " (read only)\n");
    return;
  }
  const TextAnswer value = askText("New value for " + std::string(variable->name) + " <" + current + ">: ",
                                   variable->type == RTSTR);
  if (value.status != RTNORM || trimBlanks(value.text).empty()) return;
  // The text goes to the parser untrimmed; the trimming above only tests for a blank answer.
  const auto parsed = parseVariableValue(*variable, value.text);
  // Text that does not parse and a value the variable refuses get the same message.
  if (!parsed || !variable->write(*parsed)) print("Value not accepted for " + std::string(variable->name) + ".\n");
}

} // namespace cadhost
