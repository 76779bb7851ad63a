// The demand-load registration against a recording registry: the steps in order, where each
// failure stops, and the uninstall texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/demand_load.h"
#include "tests/host/demand_load/fake_registry.h"

namespace {

using Log = std::vector<std::string>;

const std::string kApps = "HKLM\\Software\\Host\\R16\\Applications";
const std::string kApp = kApps + "\\Tarvelin_ARX";

// Keeps the "set " entries in their logged order and drops opens, closes and other calls, so that
// a case can list just the values it expects.
Log valuesWritten(const Log& log) {
  Log values;
  std::copy_if(log.begin(), log.end(), std::back_inserter(values),
               [](const std::string& line) { return line.rfind("set ", 0) == 0; });
  return values;
}

class DemandLoadTest : public ::testing::Test {
protected:
  // The fake's state outlives a test, so each test starts by clearing what the last one left. The
  // reference below reads that same shared state.
  void SetUp() override { fakeregistry::reset(); }
  fakeregistry::State& registry = fakeregistry::state();
};

// The whole log is compared, so a missing, extra or reordered call fails. The application key
// stays open until its Name subkey has been created, while the parent closes as soon as the
// application key exists.
TEST_F(DemandLoadTest, InstallWritesTheLayoutInOrder) {
  EXPECT_EQ(installDemandLoad(), 0);
  Log expected = {
      "register 12 Tarvelin_ARX machine",
      "create " + kApps,
      "create " + kApp,
      "close " + kApps,
      "create " + kApp + "\\Groups",
      "set " + kApp + "\\Groups Tarvelin=Tarvelin (9)",
      "close " + kApp + "\\Groups",
      "create " + kApp + "\\Commands",
  };
  // The number in parentheses is the text's length plus one for the terminating NUL: "tarv" is
  // logged with 5, and the 21 characters of the loader path with 22.
  for (const char* name : {"Tarvelin", "tarv", "tarv-shear", "tarv-nh", "tarv-nv", "tarv-install",
                           "tarv-uninstall", "tarv-about"})
    expected.push_back("set " + kApp + "\\Commands " + name + "=" + name + " (" +
                       std::to_string(std::string(name).size() + 1) + ")");
  const Log tail = {
      "close " + kApp + "\\Commands",
      "module Tarvelin.arx",
      "filename 512",
      "set " + kApp + " Loader=/opt/cad/Tarvelin.arx (22)",
      "create " + kApp + "\\Name",
      "close " + kApp,
      "set " + kApp + "\\Name Tarvelin=Tarvelin (9)",
      "close " + kApp + "\\Name",
  };
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(registry.log, expected);
  EXPECT_EQ(registry.openKeys, 0);
  EXPECT_EQ(registry.printed, "");
}

TEST_F(DemandLoadTest, FailuresStopWhereTheyShould) {
  struct Case {
    const char* failingKey;
    bool moduleLoaded;
    std::string modulePath;
    Log values; // the key (below the application key) and name of each value written
    // The default lets a case leave this out; just the last one sets it to false.
    bool productKeyKnown = true;
  };
  // Longer than the 512 characters asked for in the "filename 512" call, so the path does not fit
  // and no Loader value is expected.
  const std::string longPath(600, 'x');
  // A failure at Groups or above leaves no values at all. One at Commands skips the Loader but
  // still writes Name, and one at Name comes after the Loader is written. An unloaded module or an
  // empty or overlong path costs the Loader alone.
  const Case cases[] = {
      {"Software\\Host\\R16\\Applications", true, "/m/Tarvelin.arx", {}},
      {"Tarvelin_ARX", true, "/m/Tarvelin.arx", {}},
      {"Groups", true, "/m/Tarvelin.arx", {}},
      {"Commands", true, "/m/Tarvelin.arx", {"Groups Tarvelin", "Name Tarvelin"}},
      {"Name", true, "/m/Tarvelin.arx", {"Groups Tarvelin", "Commands *8", "Loader"}},
      {"", false, "/m/Tarvelin.arx", {"Groups Tarvelin", "Commands *8", "Name Tarvelin"}},
      {"", true, "", {"Groups Tarvelin", "Commands *8", "Name Tarvelin"}},
      {"", true, longPath, {"Groups Tarvelin", "Commands *8", "Name Tarvelin"}},
      // No product key: nothing to write below; the host registration is made all the same.
      {"", true, "/m/Tarvelin.arx", {}, false},
  };
  for (const Case& c : cases) {
    fakeregistry::reset();
    registry.failingKey = c.failingKey;
    registry.moduleLoaded = c.moduleLoaded;
    registry.modulePath = c.modulePath;
    registry.productKeyKnown = c.productKeyKnown;
    installDemandLoad();
    Log summary;
    int commands = 0;
    for (const std::string& line : valuesWritten(registry.log)) {
      // Cuts "set " (4 characters) and the application key, then everything from the equals sign:
      // the Groups entry becomes "\Groups Tarvelin", the loader entry " Loader". This relies on
      // each value lying at or below the application key.
      std::string rest = line.substr(4 + kApp.size());
      rest = rest.substr(0, rest.find('='));
      if (rest.rfind("\\Commands ", 0) == 0) {
        ++commands;
        continue;
      }
      // A run of commands is counted and put out when another value follows, so "Commands *8"
      // keeps its place in the order.
      if (commands > 0) summary.push_back("Commands *" + std::to_string(commands)), commands = 0;
      summary.push_back(rest.substr(1)); // after the backslash or blank
    }
    // Puts out a run that ends the log. No case expects one, but without this step it would vanish
    // from the summary.
    if (commands > 0) summary.push_back("Commands *" + std::to_string(commands));
    EXPECT_EQ(summary, c.values) << "failing " << c.failingKey << ", path " << c.modulePath.size();
    EXPECT_EQ(registry.log.front(), "register 12 Tarvelin_ARX machine");
    // Keys opened before the failure must be closed on the early exits too.
    EXPECT_EQ(registry.openKeys, 0) << "failing " << c.failingKey;
    if (!c.productKeyKnown) {
      // The host registration is the single entry, so no key was even tried.
      EXPECT_EQ(registry.log.size(), 1u);
    }
  }
}

TEST_F(DemandLoadTest, UninstallTriesTheMachineThenTheUser) {
  struct Case {
    AcadApp::ErrorStatus machine, user;
    Log calls;
    const char* printed;
  };
  // The exact call lists show that the user's registration is tried just when the machine's fails:
  // the first case stops after one call.
  const Case cases[] = {
      {AcadApp::eOk, AcadApp::eOk, {"unregister Tarvelin_ARX machine"},
       "\nTARVELIN wurde aus der AutoCAD-Umgebung entfernt."},
      {AcadApp::eKeyNotFound, AcadApp::eOk,
       {"unregister Tarvelin_ARX machine", "unregister Tarvelin_ARX user"},
       "\nTARVELIN wurde aus der AutoCAD-Umgebung entfernt."},
      {AcadApp::eKeyNotFound, AcadApp::eRegistryError,
       {"unregister Tarvelin_ARX machine", "unregister Tarvelin_ARX user"},
       "\nTARVELIN.ARX wurde aus der AutoCAD-Umgebung entfernt."},
  };
  for (const Case& c : cases) {
    fakeregistry::reset();
    registry.unregisterMachine = c.machine;
    registry.unregisterUser = c.user;
    EXPECT_EQ(uninstallDemandLoad(), 0);
    EXPECT_EQ(registry.log, c.calls);
    EXPECT_EQ(registry.printed, c.printed);
  }
}

} // namespace
