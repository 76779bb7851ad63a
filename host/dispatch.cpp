/*
 * Routes table commands and AutoLISP functions to their handlers. A command call carries no
 * argument, so its row is found through the name in CMDNAMES; an AutoLISP call brings a function
 * code that is the row index itself. Both paths hold a CommandContext while the handler runs, but
 * only the AutoLISP path adds runGuarded.
 */
#include "host/dispatch.h"

#include <string>

#include "host/arx.h"
#include "host/command_context.h"
#include "host/run_guarded.h"

namespace {

constexpr const char kUnknownCommand[] = "\nZugeordneter Befehl unbekannt:(%s)";

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

// The running command: after the last apostrophe (transparent and nested names), lower case.
std::string runningCommand(std::string_view commandNames) {
  const std::size_t apostrophe = commandNames.rfind('\'');
  // For "LINE'TARV-NV" the apostrophe is at index 4, so five characters go and "tarv-nv" is left
  // after lowering.
  if (apostrophe != std::string_view::npos) commandNames.remove_prefix(apostrophe + 1);
  std::string name(commandNames);
  for (char& c : name) c = asciiLower(c);
  return name;
}

} // namespace

const CommandEntry* findCommandRow(std::string_view commandNames) {
  const std::string name = runningCommand(commandNames);
  for (const CommandEntry* row = CommandTable; isCommandRow(*row); ++row)
    if (equalsIgnoringCase(name, row->globalName) || equalsIgnoringCase(name, localNameOf(*row)))
      return row;
  return nullptr;
}

void dispatchCommand() {
  EntityList value{};
  if (acedGetVar("CMDNAMES", &value) != RTNORM) return;
  // The text is ours until acad_free.
  char* text = value.restype == RTSTR ? value.resval.rstring : nullptr;
  const CommandEntry* row = findCommandRow(text != nullptr ? text : "");
  if (row == nullptr) {
    acutPrintf(kUnknownCommand, runningCommand(text != nullptr ? text : "").c_str());
    if (text != nullptr) acad_free(text);
    return;
  }
  // The row points into the static table and not into this text, so the text can go before the
  // handler runs.
  if (text != nullptr) acad_free(text);
  const CommandContext context;
  row->handler();
}

int dispatchLispFunction() {
  const int code = acedGetFunCode();
  // Codes 0 to 7 are rows; 8 would already be the terminator.
  if (code < 0 || code >= kCommandRowCount) return 0;
  const CommandEntry& row = CommandTable[code];
  if (row.lispFunction == 0) return 0;
  if (row.handler != nullptr) {
    const CommandContext context;
    runGuarded(row.handler);
  }
  return 0;
}
