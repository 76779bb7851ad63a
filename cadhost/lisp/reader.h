// The AutoLISP reader: text into values, with bounded size and nesting.
#pragma once

#include "cadhost/lisp/value.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cadhost::lisp {

constexpr std::size_t kMaxInputSize = 64 * 1024;
constexpr int kMaxNesting = 100;

struct ReadOutcome {
  enum Status { ok, incomplete, invalid } status = ok;
  std::vector<Value> expressions; // ok: every expression of the text, in order
  std::string error;              // invalid: the AutoLISP message after "; error: "
};

// Reads Latin-1 text. An open list or string at the end is incomplete, not an error.
ReadOutcome readExpressions(std::string_view text);

} // namespace cadhost::lisp
