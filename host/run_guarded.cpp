/*
 * Turns a fault inside a handler into a message box and a result of 0, so the AutoLISP call still
 * returns.
 */
#include "host/run_guarded.h"

#include <cstdio>

#include "host/identity.h"
#include "platform/windows.h"

namespace {
constexpr const char kFaultFormat[] = "Ausnahmefehler im Modul %s !\nFehlercode [%X]\nFunktion abgebrochen.";
}

int runGuarded(CommandHandler handler) {
  int result = 0;
  const DWORD code = platformCallGuarded(handler, &result);
  // Zero means no fault occurred, so the handler's own result counts.
  if (code == 0) return result;
  char text[200];
  std::snprintf(text, sizeof text, kFaultFormat, kProductName, static_cast<unsigned>(code));
  MessageBoxA(nullptr, text, kProductName, MB_ICONHAND);
  return 0;
}
