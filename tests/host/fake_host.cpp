/*
 * Replaces the host and platform functions with fakes that append a short text to one shared call
 * list, so a test can compare the exact order of events. Tests set the inputs in the same State
 * beforehand, such as the command name, the function code or a fault, and read the outputs from it
 * afterwards. The command handlers are replaced as well: they record their name and then run the
 * body the test supplies, if there is one. Since everything lives in one object, a test has to
 * call reset() before it relies on the list.
 */
#include "tests/host/fake_host.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/arx.h"
#include "platform/windows.h"

namespace fakehost {

State& state() {
  static State s;
  return s;
}

// Assigns into the existing object, so a reference held by a fixture remains usable after the
// reset.
void reset() { state() = State{}; }

namespace {

class FakeDocManager : public AcApDocManager {
public:
  int disableDocumentActivation() override { return log("disable"); }
  int enableDocumentActivation() override { return log("enable"); }
  // Fixed answer: it does not follow the disable and enable calls, which show up only in the call
  // list.
  bool isDocumentActivationEnabled() override { return true; }
  void pushResourceHandle(HINSTANCE) override { log("push"); }
  void popResourceHandle() override { log("pop"); }

private:
  // Returns 0 so that the two activation functions can record and report their result in one
  // expression.
  static int log(const char* what) {
    state().calls.emplace_back(what);
    return 0;
  }
};

class FakeCommandStack : public AcEdCommandStack {
public:
  int addCommand(const char* group, const char* globalName, const char* localName, std::int32_t flags,
                 AcRxFunctionPtr function, AcEdUIContext* uiContext, int functionCode, HINSTANCE resources,
                 AcEdCommand** command) override {
    // The optional arguments must have exactly these values and the function must be set.
    // Otherwise the entry gets a suffix and no longer equals the expected text.
    const bool plain = uiContext == nullptr && functionCode == -1 && resources == nullptr && command == nullptr &&
                       function != nullptr;
    state().calls.push_back(std::string("add ") + group + " " + globalName + " " + localName + " " +
                            std::to_string(flags) + (plain ? "" : " (unexpected arguments)"));
    return 0;
  }
  int removeGroup(const char* group) override {
    state().calls.push_back(std::string("remove ") + group);
    return 0;
  }
  // Not recorded, so a test would not notice this call.
  int removeCmd(const char*, const char*) override { return 0; }
};

class FakeLinker : public AcRxDynamicLinker {
public:
  bool unlockApplication(void*) const override {
    state().calls.emplace_back("unlock");
    return true;
  }
  bool lockApplication(void*) const override { return true; }
  bool isApplicationLocked(const char*) const override { return false; }
};

class FakeRegistry : public AcRxDictionary {
public:
  AcRxObject* at(const char* key) const override {
    // Both objects live as long as the program, so callers may keep the returned pointers.
    static FakeCommandStack stack;
    static FakeLinker linker;
    if (std::strcmp(key, ACRX_COMMAND_DOCK) == 0) return &stack;
    if (std::strcmp(key, ACRX_DYNAMIC_LINKER) == 0) return &linker;
    // Any other key gives null, and the comparison is case-sensitive.
    return nullptr;
  }
};

int runHandler(const char* name) {
  // Recorded before the body runs, so a handler that throws still appears in the list.
  state().calls.emplace_back(name);
  return state().handlerBody ? state().handlerBody() : 0;
}

} // namespace

} // namespace fakehost

using fakehost::state;

extern "C" {

int acutPrintf(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  state().printed += text;
  return RTNORM;
}

int acedGetVar(const char* name, EntityList* result) {
  state().calls.push_back(std::string("getvar ") + name);
  // The call is already recorded, but result stays untouched, so there is no text for the caller
  // to free.
  if (state().getVarResult != RTNORM) return state().getVarResult;
  result->restype = state().getVarType;
  // The text is allocated with strdup, which matches the std::free in acad_free. Other types get a
  // plain number and must not be freed.
  if (result->restype == RTSTR)
    result->resval.rstring = strdup(state().commandNames.c_str());
  else
    result->resval.rint = 1;
  return RTNORM;
}

void acad_free(void* memory) {
  ++state().freedTexts;
  state().calls.emplace_back("free");
  std::free(memory);
}

int acedGetFunCode() { return state().functionCode; }

int acedDefun(const char* name, short functionCode) {
  state().calls.push_back(std::string("defun ") + name + " " + std::to_string(functionCode));
  // The refused name is recorded too, so the list shows the attempt.
  return state().failingDefun == name ? RTERROR : RTNORM;
}

int acedRegFunc(int (*)(), int functionCode) {
  state().calls.push_back("regfunc " + std::to_string(functionCode));
  return RTNORM;
}

AcRxDictionary* acrxSysRegistry() {
  static fakehost::FakeRegistry registry;
  return &registry;
}

bool acrxRegisterAppMDIAware(void*) {
  state().calls.emplace_back("mdi aware");
  return true;
}

AcApDocManager* acDocManagerPtr() {
  static fakehost::FakeDocManager manager;
  return &manager;
}

// Does not catch C++ exceptions: one thrown by the function passes through to the caller.
DWORD platformCallGuarded(int (*function)(), int* result) {
  state().calls.emplace_back("guard");
  // A simulated fault returns before the function is called, and *result is left unset.
  if (state().faultCode != 0) return state().faultCode;
  *result = function();
  return 0;
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  // Keeps only the last message box; an earlier one is overwritten.
  state().messageText = text;
  state().messageTitle = caption;
  state().messageStyle = type;
  return IDOK;
}

} // extern "C"

// The handlers of the table, each recording that it ran.
int runTransformCommand() { return fakehost::runHandler("transform"); }
// These words are what the tests compare, so changing one means changing the expected lists.
int shearImage() { return fakehost::runHandler("shear"); }
int sendToBack() { return fakehost::runHandler("nh"); }
int bringToFront() { return fakehost::runHandler("nv"); }
int installDemandLoad() { return fakehost::runHandler("install"); }
int uninstallDemandLoad() { return fakehost::runHandler("uninstall"); }
int runAboutDialog() { return fakehost::runHandler("about"); }
int runOverview() { return fakehost::runHandler("overview"); }

// Null is enough, because the fake document manager ignores the handle pushed on it.
HINSTANCE moduleInstance = nullptr;
