// A small module for the loader tests: it registers two commands and AutoLISP functions,
// pushes its resources while it initialises, and logs every message it is sent.
#include "host/arx.h"

#include <string>

// Provided by the host program of the tests: calls acedDefun from outside this module.
extern "C" int defineFromOutside(const char* name, short code);

namespace {

std::string eventLog;
int commandRuns = 0;

void commandOne() { ++commandRuns; }
void commandTwo() { commandRuns += 10; }
// Asks the host to unload this very module while its command runs.
void unloadSelf() {
  acedCommand(RTSTR, "ARXUNLOAD", RTSTR, "sample", 0);
  ++commandRuns; // code of this module runs after the call returns
}

// (sample-args ...) answers with the value types of its arguments, "5007 5001 ...".
int describeArguments() {
  std::string types;
  for (const EntityList* node = acedGetArgs(); node != nullptr; node = node->rbnext) {
    if (!types.empty()) types += ' ';
    types += std::to_string(node->restype);
  }
  acedRetStr(types.c_str());
  return RTNORM;
}

int functionCode() {
  acedRetInt(acedGetFunCode());
  return RTNORM;
}

AcEdCommandStack* commandStack() {
  return static_cast<AcEdCommandStack*>(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
}

} // namespace

extern "C" __attribute__((visibility("default"))) const char* sampleLog() { return eventLog.c_str(); }
extern "C" __attribute__((visibility("default"))) int sampleCommandRuns() { return commandRuns; }

extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message, void* applicationId) {
  eventLog += std::to_string(static_cast<int>(message)) + ";";
  switch (message) {
  case AcRx::kInitAppMsg: {
    acrxRegisterAppMDIAware(applicationId);
    static_cast<AcRxDynamicLinker*>(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER))->unlockApplication(applicationId);
    acDocManagerPtr()->pushResourceHandle(nullptr);
    commandStack()->addCommand("Sample", "sample-one", "eins", 0, commandOne);
    commandStack()->addCommand("Sample", "sample-two", nullptr, 0, commandTwo);
    commandStack()->addCommand("Sample", "sample-unload-self", nullptr, 0, unloadSelf);
    acDocManagerPtr()->popResourceHandle();
    break;
  }
  case AcRx::kLoadDwgMsg:
    if (acedDefun("sample-args", 3) == RTNORM) acedRegFunc(describeArguments, 3);
    if (acedDefun("sample-code", 4) == RTNORM) acedRegFunc(functionCode, 4);
    acedDefun("sample-message", 9); // no handler: served through message 5
    defineFromOutside("sample-indirect", 5);
    break;
  case AcRx::kInvkSubrMsg:
    acedRetStr(("message 5 for code " + std::to_string(acedGetFunCode())).c_str());
    break;
  case AcRx::kUnloadAppMsg: commandStack()->removeGroup("Sample"); break;
  default: break;
  }
  return AcRx::kRetOK;
}
