// AutoLISP values. Texts are Latin-1, as the host hands them to modules.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cadhost::lisp {

using Name = std::array<std::int64_t, 2>; // an ads_name

// A selection set made in AutoLISP: released when the last value holding it goes.
struct SelectionSetHandle {
  Name name{};
  explicit SelectionSetHandle(const Name& n) : name(n) {}
  ~SelectionSetHandle();
  SelectionSetHandle(const SelectionSetHandle&) = delete;
  SelectionSetHandle& operator=(const SelectionSetHandle&) = delete;
};

enum class Kind {
  nil,
  t,
  integer,
  real,
  string,
  symbol,
  list,
  selectionSet,
  entityName,
  none, // the result of (princ) or acedRetVoid: prints nothing
};

struct Value {
  Kind kind = Kind::nil;
  std::int32_t integer = 0;
  double real = 0;
  std::string text;                      // string (Latin-1) or symbol (upper case)
  std::vector<Value> items;              // list members
  std::shared_ptr<const Value> dotted;   // list: the cdr of the last pair when it is no list
  std::shared_ptr<SelectionSetHandle> set;
  Name name{};                           // entity name

  static Value makeInteger(std::int32_t v) { Value x; x.kind = Kind::integer; x.integer = v; return x; }
  static Value makeReal(double v) { Value x; x.kind = Kind::real; x.real = v; return x; }
  static Value makeString(std::string v) { Value x; x.kind = Kind::string; x.text = std::move(v); return x; }
  static Value makeSymbol(std::string v) { Value x; x.kind = Kind::symbol; x.text = std::move(v); return x; }
  static Value makeT() { Value x; x.kind = Kind::t; return x; }
  static Value makeNone() { Value x; x.kind = Kind::none; return x; }
  static Value makeList(std::vector<Value> items) {
    if (items.empty()) return Value{};
    Value x; x.kind = Kind::list; x.items = std::move(items); return x;
  }
  static Value makeEntity(const Name& n) { Value x; x.kind = Kind::entityName; x.name = n; return x; }

  bool isNil() const { return kind == Kind::nil; }
  bool isNumber() const { return kind == Kind::integer || kind == Kind::real; }
  double number() const { return kind == Kind::integer ? integer : real; }
};

} // namespace cadhost::lisp
