#pragma once

#include <string>
#include <vector>

#include "host/arx.h"

namespace fakeregistry {

struct State {
  std::vector<std::string> log;      // every call, in order
  std::vector<std::string> keyPaths; // opened keys by handle
  int openKeys = 0;
  std::string failingKey;            // a subkey whose creation fails
  bool productKeyKnown = true;       // false: acrxProductKey returns null
  bool moduleLoaded = true;
  std::string modulePath = "/opt/cad/Tarvelin.arx";
  AcadApp::ErrorStatus unregisterMachine = AcadApp::eOk;
  AcadApp::ErrorStatus unregisterUser = AcadApp::eOk;
  std::string printed;
};

State& state();
void reset();

} // namespace fakeregistry
