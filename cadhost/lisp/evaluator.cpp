// Evaluation and the built-in functions.
#include "cadhost/io/console.h"
#include "cadhost/io/progress_line.h"
#include "cadhost/faults/test_hook.h"
#include "cadhost/lisp/printer.h"
#include "cadhost/lisp/reader.h"
#include "cadhost/lisp/runtime.h"
#include "cadhost/modules/doc_manager.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace cadhost::lisp {
namespace {

using Arguments = std::vector<Value>;
using Builtin = Value (*)(const Arguments&);

// Both bounds are inclusive and count the arguments alone, without the function's name.
void expectCount(const Arguments& args, std::size_t least, std::size_t most) {
  if (args.size() < least) throw LispError("too few arguments");
  if (args.size() > most) throw LispError("too many arguments");
}

// Never returns, so code after a failed check may rely on the value being of the right kind.
[[noreturn]] void badType(const char* predicate, const Value& value) {
  throw LispError(std::string("bad argument type: ") + predicate + " " + printed(value, true));
}

const Value& selectionSetArgument(const Arguments& args, std::size_t i) {
  if (args[i].kind != Kind::selectionSet) badType("lselsetp", args[i]);
  return args[i];
}

Value ssget(const Arguments& args) {
  expectCount(args, 0, 1);
  std::string mode;
  if (!args.empty()) {
    if (args[0].kind != Kind::string) badType("stringp", args[0]);
    mode = args[0].text;
  }
  ads_name name{};
  // A missing mode goes on as a null pointer, which keeps (ssget) apart from (ssget "").
  if (acedSSGet(args.empty() ? nullptr : mode.c_str(), nullptr, nullptr, nullptr, name) != RTNORM) return Value{};
  Value set;
  set.kind = Kind::selectionSet;
  // The handle takes over the set's name and frees the set in its destructor. Copies of the value
  // share one handle, so the set lives until the last variable or list that holds it is gone.
  set.set = std::make_shared<SelectionSetHandle>(Name{name[0], name[1]});
  return set;
}

Value sslength(const Arguments& args) {
  expectCount(args, 1, 1);
  const Value& set = selectionSetArgument(args, 0);
  std::int32_t length = 0;
  if (acedSSLength(set.set->name.data(), &length) != RTNORM) return Value{};
  return Value::makeInteger(length);
}

Value ssname(const Arguments& args) {
  expectCount(args, 2, 2);
  const Value& set = selectionSetArgument(args, 0);
  if (!args[1].isNumber()) badType("fixnump", args[1]);
  const double index = args[1].number();
  // The range is checked on the double, before the cast, which is undefined for values that do not
  // fit. Reals are accepted and cut towards zero: 1.9 asks for entity 1, while -0.5 gives nil.
  if (index < 0 || index > std::numeric_limits<std::int32_t>::max()) return Value{};
  ads_name entity{};
  if (acedSSName(set.set->name.data(), static_cast<std::int32_t>(index), entity) != RTNORM) return Value{};
  return Value::makeEntity({entity[0], entity[1]});
}

Value entget(const Arguments& args) {
  expectCount(args, 1, 2); // a second argument (application names) is accepted and ignored
  if (args[0].kind != Kind::entityName) badType("lentityp", args[0]);
  const ads_name entity{args[0].name[0], args[0].name[1]};
  EntityList* data = acdbEntGet(entity);
  if (data == nullptr) return Value{};
  // The list is built before the chain is released, because the chain belongs to this function and
  // must be given back once.
  Value list = fromEntityList(data);
  acutRelRb(data);
  return list;
}

Value handent(const Arguments& args) {
  expectCount(args, 1, 1);
  if (args[0].kind != Kind::string) badType("stringp", args[0]);
  ads_name entity{};
  if (acdbHandEnt(args[0].text.c_str(), entity) != RTNORM) return Value{};
  return Value::makeEntity({entity[0], entity[1]});
}

// Returns its argument, so at the command line (princ "a") shows the text and then the value as
// the expression's result. Without an argument it returns the empty symbol, for which no result is
// printed; this is how a line ends quietly.
Value princ(const Arguments& args) {
  expectCount(args, 0, 2); // a file argument is not supported: the text goes to the command line
  if (args.empty()) return Value::makeNone();
  if (args.size() == 2 && !args[1].isNil()) throw LispError("bad argument type: filep " + printed(args[1], true));
  printLatin1(printed(args[0], false));
  return args[0];
}

// The fault test hook: the next host call of a module handler inside a guard faults.
Value armFault(const Arguments& args) {
  expectCount(args, 1, 1);
  if (args[0].kind != Kind::string) badType("stringp", args[0]);
  if (!faults::armFault(args[0].text)) throw LispError("bad argument value: " + printed(args[0], true));
  return Value::makeT();
}

// For tests of the fault guard: (open activation brackets, resource stack depth).
Value hostState(const Arguments& args) {
  expectCount(args, 0, 0);
  return Value::makeList({Value::makeInteger(modules::activationDisableCount()),
                          Value::makeInteger(static_cast<std::int32_t>(modules::resourceStackDepth()))});
}

// The cancel test hook: the n-th look for a cancel from now on, in the work of the commands that
// follow, finds one (see cadhost/io/long_work.h); 0 disarms.
Value cancelAt(const Arguments& args) {
  expectCount(args, 1, 1);
  // Negative numbers are refused before the cast to an unsigned count, where -1 would become a
  // huge one. A real such as 3.0 is refused too.
  if (args[0].kind != Kind::integer || args[0].integer < 0) badType("fixnump", args[0]);
  cancelAtLook(static_cast<std::uint64_t>(args[0].integer));
  return Value::makeT();
}

// For tests at a terminal: the progress lines of long work show after this many milliseconds.
Value progressAfter(const Arguments& args) {
  expectCount(args, 1, 1);
  if (args[0].kind != Kind::integer || args[0].integer < 0) badType("fixnump", args[0]);
  setProgressQuietTime(std::chrono::milliseconds(args[0].integer));
  return Value::makeT();
}

struct BuiltinRow {
  const char* name;
  Builtin function;
};

// Functions whose arguments are evaluated first. QUOTE and SETQ are missing because they need
// their forms unevaluated; evaluate handles them itself. Names are compared exactly, so each row
// must be in upper case.
constexpr BuiltinRow kBuiltins[] = {
    {"SSGET", ssget},     {"SSLENGTH", sslength}, {"SSNAME", ssname},
    {"ENTGET", entget},   {"HANDENT", handent},   {"PRINC", princ},
    {"CADHOST-ARM-FAULT", armFault}, {"CADHOST-HOST-STATE", hostState}, {"CADHOST-CANCEL-AT", cancelAt},
    {"CADHOST-PROGRESS-AFTER", progressAfter},
};

Builtin findBuiltin(const std::string& name) {
  for (const BuiltinRow& row : kBuiltins)
    if (name == row.name) return row.function;
  return nullptr;
}

// Assigns pair by pair, from left to right: (setq a 1 b a) has four forms after the name and sets
// b to 1 as well. An odd count is refused before anything is assigned, but an error in a later
// pair leaves the earlier ones set.
Value setq(const Value& form, int depth) {
  const std::size_t n = form.items.size() - 1;
  if (n == 0 || n % 2 != 0) throw LispError("too few arguments");
  Value last;
  for (std::size_t i = 1; i < form.items.size(); i += 2) {
    const Value& target = form.items[i];
    if (target.kind != Kind::symbol) badType("symbolp", target);
    last = evaluate(form.items[i + 1], depth + 1);
    // (setq a (princ)) keeps nil: the empty symbol is no value to hold.
    if (last.kind == Kind::none) last = Value{};
    environment().variables[target.text] = last;
  }
  return last;
}

} // namespace

std::string upperCase(std::string_view text) {
  std::string out;
  // The cast to unsigned char is needed: toupper is undefined for the negative values that Latin-1
  // letters have where char is signed.
  for (const char c : text) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Must cover what evaluate resolves before it looks at defined functions, since a definition under
// one of these names would never be called.
bool isBuiltinName(const std::string& upperName) {
  return upperName == "QUOTE" || upperName == "SETQ" || findBuiltin(upperName) != nullptr;
}

Value evaluate(const Value& x, int depth) {
  // Bounds the recursion before it can exhaust the stack. Each nested form adds one: in (setq a
  // (setq b 1)) the outer form is at depth 0, the inner at 1 and the number at 2.
  if (depth > kMaxNesting * 2) throw LispError("expression nested too deeply");
  switch (x.kind) {
  case Kind::symbol: {
    const auto& variables = environment().variables;
    const auto it = variables.find(x.text);
    // An unbound symbol is nil, not an error.
    return it == variables.end() ? Value{} : it->second;
  }
  case Kind::list: break;
  default: return x;
  }
  if (x.dotted) throw LispError("bad list: " + printed(x, true));
  const Value& head = x.items[0];
  if (head.kind != Kind::symbol) throw LispError("bad function: " + printed(head, true));
  const std::string& name = head.text;
  if (name == "QUOTE") {
    if (x.items.size() != 2) throw LispError(x.items.size() < 2 ? "too few arguments" : "too many arguments");
    return x.items[1];
  }
  if (name == "SETQ") return setq(x, depth);

  Arguments args;
  const Builtin builtin = findBuiltin(name);
  const auto& functions = environment().functions;
  const auto defined = functions.find(name);
  // Checked before the arguments are evaluated, so (nosuch (setq a 1)) fails and leaves a as it
  // was.
  if (builtin == nullptr && defined == functions.end()) throw LispError("no function definition: " + name);
  for (std::size_t i = 1; i < x.items.size(); ++i) {
    Value v = evaluate(x.items[i], depth + 1);
    // The empty symbol becomes nil here, so that no function receives it as an argument.
    if (v.kind == Kind::none) v = Value{};
    args.push_back(std::move(v));
  }
  if (builtin != nullptr) return builtin(args);
  // The definition may have gone while the arguments were evaluated.
  const auto still = environment().functions.find(name);
  if (still == environment().functions.end()) throw LispError("no function definition: " + name);
  // A copy, because the call may unload the module or reset the environment, which would erase the
  // entry under a reference.
  const DefinedFunction function = still->second;
  return callModuleFunction(name, function, args);
}

} // namespace cadhost::lisp
