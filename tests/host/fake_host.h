// A recording stand-in for the few host functions the dispatch and the fault guard call. A unit
// test only: the real host is exercised by the end-to-end suites.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace fakehost {

struct State {
  std::vector<std::string> calls;  // host calls and handler runs, in order
  std::string printed;             // everything handed to acutPrintf
  std::string commandNames;        // what CMDNAMES reads
  int getVarResult = 5100;
  short getVarType = 5005;         // RTSTR: CMDNAMES as a text; any other type carries no text
  int functionCode = 0;
  unsigned faultCode = 0;          // nonzero: the guarded call faults with this code
  std::string messageText, messageTitle;
  unsigned messageStyle = 0;
  int freedTexts = 0;
  std::function<int()> handlerBody; // what the fake command handlers do
  std::string failingDefun;         // acedDefun refuses this name
};

State& state();
void reset();

} // namespace fakehost
