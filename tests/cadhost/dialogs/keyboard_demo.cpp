// Shows the tests' main dialog on the terminal and prints how it ended: the program that the
// pseudo-terminal test types keys into.
#include "cadhost/io/console.h"
#include "cadhost/modules/doc_manager.h"
#include "tests/cadhost/dialogs/test_dialogs.h"

#include <string>

namespace {
int marker;
}

int main() {
  using namespace dialogtest;
  cadhost::useStandardInput();
  const HINSTANCE module = AfxAttachModule(&marker, &testResources());
  cadhost::modules::documentManager().pushResourceHandle(module);
  TestDialog dialog;
  const INT_PTR code = dialog.DoModal();
  std::string line = "end " + std::to_string(code);
  for (const auto& entry : dialog.log) line += " | " + entry;
  cadhost::print(line + "\n");
  cadhost::flushOutput();
  return 0;
}
