// A module for the registry tests: "register-app" registers the application named at its
// prompt for loading on command invocation, as a module's install command does.
#include "host/arx.h"

namespace {

void registerApplication() {
  char name[133] = {};
  if (acedGetString(0, "\nApplication: ", name) != RTNORM) return;
  if (acrxRegisterApp(AcadApp::kOnCommandInvocation, name, false) != AcadApp::eOk) acutPrintf("\nnot registered");
}

AcEdCommandStack* commandStack() {
  return static_cast<AcEdCommandStack*>(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
}

} // namespace

extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message, void*) {
  if (message == AcRx::kInitAppMsg)
    commandStack()->addCommand("Registering", "register-app", nullptr, 0, registerApplication);
  return AcRx::kRetOK;
}
