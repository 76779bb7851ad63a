// The program's own list of what a fault restores: for each state, a guarded call that changes
// it the way a command's frames do (objects whose destructors would undo the change) and then
// faults; after the guard, the state is as it was.
#include "cadhost/session/session.h"
#include "cadhost/editor/input/input.h"
#include "cadhost/faults/fault_guard.h"
#include "cadhost/faults/test_hook.h"
#include "cadhost/lisp/runtime.h"
#include "cadhost/modules/doc_manager.h"
#include "cadhost/modules/module_calls.h"
#include "host/arx.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace {

const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(0x4000);

// Each reader turns its state into text, so that one string comparison serves all cases.
std::string commandNames() { return cadhost::commandNamesText(); }
std::string queuedInput() { return std::to_string(cadhost::queuedInputDepth()); }
std::string moduleCalls() { return std::to_string(cadhost::modules::callsInto(kModule)); }
std::string lispCalls() { return std::to_string(cadhost::lisp::callFrames().size()); }
// Both counts go into one text: from "0/0" a disable and a push give "1/1", so a fault that
// restored only one of them would still be noticed.
std::string documentManager() {
  return std::to_string(cadhost::modules::activationDisableCount()) + "/" +
         std::to_string(cadhost::modules::resourceStackDepth());
}
std::string cmdecho() {
  EntityList value{};
  acedGetVar("CMDECHO", &value);
  return std::to_string(value.resval.rint);
}

// The name must equal the state's name in statesToRestore, as the test looks it up there. The
// members are plain function pointers, so the lambdas below capture nothing and report through the
// variable changed.
struct RestoreCase {
  const char* name;
  std::string (*read)();
  void (*change)(); // runs inside the guard, which then faults
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes of
// the struct.
void PrintTo(const RestoreCase& c, std::ostream* out) { *out << c.name; }

// Set by each change, so the test sees that it did change what it reads.
std::string changed;
// Tells runChange which case to run, since a guarded function takes no arguments. The test sets it
// before the call.
const RestoreCase* running = nullptr;

const RestoreCase kCases[] = {
    {"running commands", commandNames,
     [] {
       const cadhost::RunningCommand command("PROBE");
       // Read before the fault fires, while the command object is still alive; nothing after the
       // firing line runs.
       changed = commandNames();
       cadhost::faults::fireArmedFault();
     }},
    {"queued input", queuedInput,
     [] {
       const cadhost::QueuedInput queued({});
       changed = queuedInput();
       cadhost::faults::fireArmedFault();
     }},
    {"system variables", cmdecho,
     [] {
       EntityList off{};
       off.restype = RTSHORT;
       // The case relies on CMDECHO not being 0 beforehand; otherwise the test would report that
       // nothing changed.
       off.resval.rint = 0;
       acedSetVar("CMDECHO", &off);
       changed = cmdecho();
       cadhost::faults::fireArmedFault();
     }},
    {"calls into modules", moduleCalls,
     [] {
       const cadhost::modules::ModuleCall call(kModule);
       changed = moduleCalls();
       cadhost::faults::fireArmedFault();
     }},
    {"document manager", documentManager,
     [] {
       acDocManagerPtr()->disableDocumentActivation();
       acDocManagerPtr()->pushResourceHandle(kModule);
       changed = documentManager();
       cadhost::faults::fireArmedFault();
     }},
    {"AutoLISP calls", lispCalls,
     [] {
       cadhost::lisp::CallFrame frame;
       // The list holds the address of a local object. After the fault that stack frame is gone,
       // so the entry must be taken off or it would dangle.
       cadhost::lisp::callFrames().push_back(&frame);
       changed = lispCalls();
       cadhost::faults::fireArmedFault();
     }},
};

// The return is reached only if no fault fired; the guard then gives 0 and the test fails on the
// code.
int runChange() {
  running->change();
  return 0;
}

class RestoreList : public testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreList, AFaultPutsTheStateBack) {
  const RestoreCase& c = GetParam();
  bool listed = false;
  for (const auto& state : cadhost::faults::statesToRestore()) listed = listed || std::string(state.name) == c.name;
  EXPECT_TRUE(listed) << c.name << " is not in the program's list";

  // The order matters: read the old value, choose the case, arm, then call, so that the first
  // firing hook is the one inside the change.
  const std::string before = c.read();
  running = &c;
  cadhost::faults::armFault(cadhost::faults::ArmedFault::access);
  EXPECT_EQ(platformCallGuarded(runChange, nullptr), EXCEPTION_ACCESS_VIOLATION);
  // Without this check, a change that did nothing would pass the comparison below.
  EXPECT_NE(changed, before) << "the change did not change " << c.name;
  EXPECT_EQ(c.read(), before);
}

// GoogleTest allows only letters, digits and underscores in these names, so "calls into modules"
// becomes "callsintomodules". The names must still differ from each other after that.
INSTANTIATE_TEST_SUITE_P(EachState, RestoreList, testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (const char ch : std::string(info.param.name))
    if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
  return name;
});

} // namespace
