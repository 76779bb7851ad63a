// The AutoLISP reader on any input: it never crashes, and what it reads prints to a text that
// reads back to the same print.
#include "cadhost/lisp/printer.h"
#include "cadhost/lisp/reader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cadhost::lisp;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ReadOutcome first = readExpressions(text);
  if (first.status != ReadOutcome::ok) return 0;
  std::string printedForm;
  for (const Value& expression : first.expressions) printedForm += printed(expression, true) + "\n";
  if (printedForm.size() > kMaxInputSize) return 0;
  const ReadOutcome second = readExpressions(printedForm);
  if (second.status != ReadOutcome::ok) std::abort();
  std::string again;
  for (const Value& expression : second.expressions) again += printed(expression, true) + "\n";
  if (again != printedForm) std::abort();
  return 0;
}
