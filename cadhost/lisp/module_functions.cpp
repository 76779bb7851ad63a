// The AutoLISP functions that modules define: acedDefun and acedRegFunc, and the calls that a
// module function makes while it runs (acedGetFunCode, acedGetArgs, acedRet...).
#include "cadhost/faults/test_hook.h"
#include "cadhost/lisp/runtime.h"
#include "cadhost/modules/module_address.h"
#include "cadhost/modules/module_calls.h"
#include "cadhost/modules/module_records.h"
#include "platform/windows.h"

#include <cstdio>
#include <cstring>

namespace cadhost::lisp {
namespace {

// The call that runPendingCall is to make. It travels through a global because platformCallGuarded
// is handed a function without parameters.
struct PendingCall {
  ModuleHandler handler;
  modules::ModuleRecord* record; // without a handler: the module is sent message 5
};
PendingCall* pendingCall = nullptr;

// Runs inside the fault guard. A module without a registered handler is sent kInvkSubrMsg instead,
// and can ask acedGetFunCode which of its functions is meant.
int runPendingCall() {
  if (pendingCall->handler != nullptr) return pendingCall->handler();
  pendingCall->record->entry(AcRx::kInvkSubrMsg, pendingCall->record);
  return RTNORM;
}

// Null when no loaded module has this instance.
modules::ModuleRecord* recordOf(HINSTANCE module) {
  for (const auto& record : modules::moduleRecords())
    if (record->info.instance == module) return record.get();
  return nullptr;
}

CallFrame* currentFrame() { return callFrames().empty() ? nullptr : callFrames().back(); }

// Stores the result in the innermost call's frame, so a second acedRet... call replaces the first.
// Outside a call there is no frame, and the module gets RTERROR.
int setResult(Value value) {
  faults::fireArmedFault();
  CallFrame* frame = currentFrame();
  if (frame == nullptr) return RTERROR;
  frame->result = std::move(value);
  return RTNORM;
}

} // namespace

Environment& environment() {
  // Never destroyed: values in it free selection sets, which must not happen after the
  // selection-set table has gone at exit.
  static Environment* const current = new Environment;
  return *current;
}

std::vector<CallFrame*>& callFrames() {
  static std::vector<CallFrame*> frames;
  return frames;
}

std::function<void()> callFramesSnapshot() {
  // Calls skipped by a fault are no longer in progress.
  return [depth = callFrames().size()] {
    if (callFrames().size() > depth) callFrames().resize(depth);
  };
}

Value callModuleFunction(const std::string& name, const DefinedFunction& function, const std::vector<Value>& arguments) {
  const Environment& env = environment();
  // A handler registered for this module and code is preferred; otherwise the module's record is
  // needed, to reach its entry function.
  const auto registered = env.handlers.find({function.owner, function.code});
  PendingCall call{registered == env.handlers.end() ? nullptr : registered->second, nullptr};
  if (call.handler == nullptr) {
    call.record = recordOf(function.owner);
    if (call.record == nullptr) throw LispError("no function definition: " + name);
  }

  // The frame is a local and callFrames holds just its address, so it has to leave the list before
  // this function does.
  CallFrame frame;
  frame.code = function.code;
  frame.arguments = toArgumentList(arguments);
  callFrames().push_back(&frame);
  // Put back after the call, so that a nested call does not leave the outer one with a pointer to
  // a finished local.
  PendingCall* outer = pendingCall;
  pendingCall = &call;
  const cadhost::modules::ModuleCall counted(function.owner);
  int answer = 0;
  const DWORD fault = platformCallGuarded(runPendingCall, &answer);
  pendingCall = outer;
  // After a fault the restore step may have cut this frame off already, so it is popped only if it
  // is still on top.
  if (!callFrames().empty() && callFrames().back() == &frame) callFrames().pop_back();
  // Freed ahead of the fault test, because the throw below would otherwise leak the list.
  releaseArgumentList(frame.arguments);
  if (fault != 0) {
    char text[80];
    std::snprintf(text, sizeof text, "exception %X in function %s", static_cast<unsigned>(fault), name.c_str());
    throw LispError(text);
  }
  // The result is what the module stored through acedRet..., not the return code of its handler.
  return frame.result;
}

} // namespace cadhost::lisp

using namespace cadhost::lisp;

extern "C" int acedDefun(const char* name, short functionCode) {
  // Refuses names containing characters at which the reader ends a symbol, since such a name could
  // not be typed as one.
  if (name == nullptr || *name == '\0' || std::strpbrk(name, " ()'\";\t\n") != nullptr) return RTERROR;
  const std::string key = upperCase(name);
  // The reader turns NIL and T into values and evaluate tries the built-ins first, so a function
  // with such a name could not be reached.
  if (key == "NIL" || key == "T" || isBuiltinName(key)) return RTERROR;
  // The function belongs to the module whose code called; where that cannot be seen (a call
  // made as a tail jump), to the module being sent a message.
  HINSTANCE owner = cadhost::modules::moduleOfAddress(__builtin_return_address(0));
  if (recordOf(owner) == nullptr && cadhost::modules::moduleReceivingMessage() != nullptr)
    owner = cadhost::modules::moduleReceivingMessage();
  // An existing definition of the name is replaced, even one from another module.
  environment().functions[key] = DefinedFunction{owner, functionCode};
  return RTNORM;
}

extern "C" int acedUndef(const char* name, short functionCode) {
  if (name == nullptr) return RTERROR;
  auto& functions = environment().functions;
  const auto it = functions.find(upperCase(name));
  // The code must match too, so a name since redefined with a different code keeps its new
  // definition.
  if (it == functions.end() || it->second.code != functionCode) return RTERROR;
  functions.erase(it);
  return RTNORM;
}

extern "C" int acedRegFunc(int (*handler)(), int functionCode) {
  auto& handlers = environment().handlers;
  if (handler == nullptr) {
    // With no handler address to go by, the owner is the module that called. The return address
    // must be taken in this function itself; in a helper it would point back into the host.
    const HINSTANCE owner = cadhost::modules::moduleOfAddress(__builtin_return_address(0));
    handlers.erase({owner, functionCode});
    return RTNORM;
  }
  // The owner is the module that contains the handler's code, whoever made the call.
  const HINSTANCE owner = cadhost::modules::moduleOfAddress(reinterpret_cast<const void*>(handler));
  handlers[{owner, functionCode}] = handler;
  return RTNORM;
}

extern "C" int acedGetFunCode() {
  const auto& frames = callFrames();
  return frames.empty() ? RTERROR : frames.back()->code;
}

// The chain still belongs to callModuleFunction, which frees it when the function returns; a
// module must neither free it nor keep it.
extern "C" EntityList* acedGetArgs() {
  cadhost::faults::fireArmedFault();
  const auto& frames = callFrames();
  return frames.empty() ? nullptr : frames.back()->arguments;
}

// Unlike acedRetNil, this leaves nothing to print at the command line.
extern "C" int acedRetVoid() { return setResult(Value::makeNone()); }
extern "C" int acedRetNil() { return setResult(Value{}); }
extern "C" int acedRetT() { return setResult(Value::makeT()); }
extern "C" int acedRetInt(int value) { return setResult(Value::makeInteger(value)); }
extern "C" int acedRetReal(ads_real value) { return setResult(Value::makeReal(value)); }
extern "C" int acedRetStr(const char* text) { return setResult(Value::makeString(text != nullptr ? text : "")); }
