/*
 * Runs typed AutoLISP lines and clears what they and the modules leave in the environment.
 * evaluateLine converts the text to Latin-1, reads all its expressions, then evaluates and prints
 * them one by one. Results and errors are turned back to UTF-8 and start on a fresh line.
 */
#include "cadhost/lisp/lisp.h"

#include "cadhost/io/console.h"
#include "cadhost/lisp/printer.h"
#include "cadhost/lisp/reader.h"
#include "cadhost/lisp/runtime.h"
#include "cadhost/modules/module_address.h"

#include <new>

namespace cadhost::lisp {
namespace {

void startLine() {
  if (outputMidLine()) print("\n");
}

void printResult(const Value& value) {
  if (value.kind == Kind::none) return;
  startLine();
  print(latin1ToUtf8(printed(value, true)));
  print("\n");
}

void printError(const std::string& message) {
  startLine();
  print("; error: " + latin1ToUtf8(message) + "\n");
}

} // namespace

SelectionSetHandle::~SelectionSetHandle() {
  const ads_name set{name[0], name[1]};
  acedSSFree(set);
}

LineStatus evaluateLine(std::string_view utf8) {
  const ReadOutcome read = readExpressions(utf8ToLatin1(utf8));
  if (read.status == ReadOutcome::incomplete) return LineStatus::incomplete;
  if (read.status == ReadOutcome::invalid) {
    printError(read.error);
    return LineStatus::done;
  }
  for (const Value& expression : read.expressions) {
    try {
      printResult(evaluate(expression, 0));
    } catch (const LispError& error) {
      printError(error.what());
      // The remaining expressions of the line are skipped; what earlier ones did stays.
      break;
    } catch (const std::bad_alloc&) {
      printError("insufficient memory");
      break;
    }
  }
  return LineStatus::done;
}

void resetForNewDrawing() {
  Environment& env = environment();
  // Dropping the variables also frees the selection sets that only they held.
  env.variables.clear();
  env.functions.clear();
  env.handlers.clear();
}

void forgetModule(HINSTANCE module) {
  Environment& env = environment();
  std::erase_if(env.functions, [&](const auto& entry) { return entry.second.owner == module; });
  // A handler goes if it was registered under the module or if its code lies inside it, since
  // either would dangle after the unload.
  std::erase_if(env.handlers, [&](const auto& entry) {
    return entry.first.first == module ||
           modules::moduleOfAddress(reinterpret_cast<const void*>(entry.second)) == module;
  });
}

} // namespace cadhost::lisp
