// The AutoLISP runtime shared by the files of cadhost/lisp: the drawing's environment, the
// calls of module functions in progress, and evaluation.
#pragma once

#include "cadhost/lisp/value.h"
#include "host/arx.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace cadhost::lisp {

// An AutoLISP error: the text after "; error: ".
struct LispError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using ModuleHandler = int (*)();

struct DefinedFunction {
  HINSTANCE owner = nullptr; // the module that called acedDefun
  short code = 0;
};

// The current drawing's AutoLISP.
struct Environment {
  std::map<std::string, Value> variables;        // upper-case names
  std::map<std::string, DefinedFunction> functions; // upper-case names
  std::map<std::pair<HINSTANCE, int>, ModuleHandler> handlers; // (module, function code)
};
Environment& environment();

// One call of a module function in progress: what acedGetFunCode, acedGetArgs and the
// acedRet functions work on.
struct CallFrame {
  int code = 0;
  EntityList* arguments = nullptr;
  Value result; // nil unless the function returns something
};
std::vector<CallFrame*>& callFrames();
// The calls in progress now; what it returns drops the calls begun since.
std::function<void()> callFramesSnapshot();

std::string upperCase(std::string_view text);

// quote, setq and the built-in functions: names a module cannot take.
bool isBuiltinName(const std::string& upperName);

Value evaluate(const Value& expression, int depth);

// Calls a module function; throws LispError when it cannot be called or faults.
Value callModuleFunction(const std::string& name, const DefinedFunction& function, const std::vector<Value>& arguments);

// Argument lists for modules: built and released by the host, never by the module.
EntityList* toArgumentList(const std::vector<Value>& arguments);
void releaseArgumentList(EntityList* list);

// An entity's data as AutoLISP's association list.
Value fromEntityList(const EntityList* list);

} // namespace cadhost::lisp
