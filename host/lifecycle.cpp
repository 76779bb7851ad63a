/*
 * Carries out the host's load, unload and drawing messages. Loading prints the banner and
 * registers the table rows and the overview command under one group name, so unloading needs a
 * single removeGroup. Table commands share dispatchCommand and AutoLISP functions share
 * dispatchLispFunction; each finds its row again at call time.
 */
#include "host/lifecycle.h"

#include <clocale>
#include <string>

#include "host/arx.h"
#include "host/banner.h"
#include "host/command_context.h"
#include "host/command_table.h"
#include "host/dispatch.h"
#include "host/identity.h"
#include "ui/overview_dialog.h"

namespace {

AcEdCommandStack* commandStack() {
  AcRxDictionary* registry = acrxSysRegistry();
  if (registry == nullptr) return nullptr;
  return static_cast<AcEdCommandStack*>(registry->at(ACRX_COMMAND_DOCK));
}

// The host calls command functions without a result.
void overviewCommand() { runOverview(); }

} // namespace

void setModuleLocale() {
  // A failed setlocale leaves the locale unchanged, so the fallback alters number formatting
  // alone.
  if (std::setlocale(LC_ALL, "English") == nullptr) std::setlocale(LC_NUMERIC, "C");
}

void initModule() {
  setModuleLocale();
  const ModuleResourceScope resources;
  for (int i = 0; kBannerLines[i] != nullptr; ++i) acutPrintf(kBannerLines[i]);
  for (const CommandEntry* row = CommandTable; isCommandRow(*row); ++row)
    if (AcEdCommandStack* stack = commandStack())
      stack->addCommand(kProductName, row->globalName, localNameOf(*row), row->commandFlags,
                        dispatchCommand, nullptr, -1, nullptr, nullptr);
  // Gives "Tarvelin?" and "tarv?". This command has no table row, so it gets its own function
  // instead of dispatchCommand.
  const std::string overviewGlobal = std::string(kProductName) + "?";
  const std::string overviewLocal = std::string(kProductPrefix) + "?";
  if (AcEdCommandStack* stack = commandStack())
    stack->addCommand(kProductName, overviewGlobal.c_str(), overviewLocal.c_str(), 0,
                      overviewCommand, nullptr, -1, nullptr, nullptr);
}

void unloadModule() {
  if (AcEdCommandStack* stack = commandStack()) stack->removeGroup(kProductName);
}

void defineLispFunctions() {
  for (short code = 0; CommandTable[code].globalName != nullptr; ++code) {
    // Skipped rows still advance code, which keeps it equal to the row index that
    // dispatchLispFunction looks up.
    if (CommandTable[code].lispFunction == 0) continue;
    if (acedDefun(CommandTable[code].globalName, code) == RTNORM)
      acedRegFunc(dispatchLispFunction, code);
  }
}
