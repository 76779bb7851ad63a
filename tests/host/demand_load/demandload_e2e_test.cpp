// tarv-install and tarv-uninstall in the real cadhost with its registry file, and the demand
// loading that the registration makes possible.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_cadhost.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunResult;
using testsupport::TempFolder;

// The closing bracket is left off on purpose. keyValues adds it, so a test can first append a
// subkey such as "\\Groups" and still get a complete header line.
const std::string kApplicationKey = "[HKEY_LOCAL_MACHINE\\Software\\cadhost\\R1\\Applications\\Tarvelin_ARX";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The value lines of one key of a REGEDIT4 file; empty when the key is not there.
std::vector<std::string> keyValues(const std::string& registry, const std::string& key) {
  // An absent key and a key without values both come back as an empty list, so a caller that must
  // tell them apart has to search the text itself.
  std::vector<std::string> values;
  // Searching with the bracket and line end keeps a key apart from its subkeys: "Tarvelin_ARX]"
  // does not match the header "Tarvelin_ARX\\Commands]".
  std::size_t at = registry.find(key + "]\n");
  if (at == std::string::npos) return values;
  // Steps over the key text and the two characters "]\n", so that at stands on the first value
  // line.
  at += key.size() + 2;
  // An empty line gives end == at and closes the key's block. A last line without a line end is
  // not returned, because find then yields npos.
  for (std::size_t end; (end = registry.find('\n', at)) != std::string::npos && end > at; at = end + 1)
    values.push_back(registry.substr(at, end - at));
  return values;
}

// The registry file lies in the caller's folder, so runs that share a TempFolder see each other's
// registrations and runs in separate folders start without any.
RunResult run(const TempFolder& folder, const std::string& script, std::vector<std::string> args = {}) {
  args.insert(args.end(), {"--registry", (folder / "host.reg").string()});
  return testsupport::runCadhost(folder.path(), args, script);
}

std::vector<std::string> loadModule(const fs::path& module) { return {"--load", module.string()}; }

// Installing once and installing twice must leave byte-identical files. Both runs load the module
// from the same path, so the loader value cannot make them differ.
TEST(DemandLoadEndToEnd, InstallWritesTheLayoutOnceHoweverOftenItRuns) {
  TempFolder once, twice;
  run(once, "tarv-install\n", loadModule(testsupport::tarvelinArx()));
  const RunResult second = run(twice, "tarv-install\ntarv-install\n", loadModule(testsupport::tarvelinArx()));
  // The second command line follows the first directly in the expected text, so any output of the
  // install would break the match.
  EXPECT_TRUE(contains(second.transcript, "Command: tarv-install\nCommand: tarv-install\nCommand: "))
      << "install prints nothing\n" << second.transcript;
  const std::string registry = testsupport::readFile(once / "host.reg");
  EXPECT_EQ(testsupport::readFile(twice / "host.reg"), registry);

  // Comparing whole vectors checks the order of the values as well as their text, and an
  // additional command would fail too.
  EXPECT_EQ(keyValues(registry, kApplicationKey + "\\Commands"),
            (std::vector<std::string>{"\"Tarvelin\"=\"Tarvelin\"", "\"tarv\"=\"tarv\"",
                                      "\"tarv-shear\"=\"tarv-shear\"", "\"tarv-nh\"=\"tarv-nh\"",
                                      "\"tarv-nv\"=\"tarv-nv\"", "\"tarv-install\"=\"tarv-install\"",
                                      "\"tarv-uninstall\"=\"tarv-uninstall\"", "\"tarv-about\"=\"tarv-about\""}));
  EXPECT_EQ(keyValues(registry, kApplicationKey + "\\Groups"), (std::vector<std::string>{"\"Tarvelin\"=\"Tarvelin\""}));
  EXPECT_EQ(keyValues(registry, kApplicationKey + "\\Name"), (std::vector<std::string>{"\"Tarvelin\"=\"Tarvelin\""}));
  // The expected path is resolved through links and made absolute, which requires the module file
  // to exist.
  const std::string loader = "\"Loader\"=\"" + fs::canonical(testsupport::tarvelinArx()).string() + "\"";
  const std::vector<std::string> application = keyValues(registry, kApplicationKey);
  // Only the presence of the loader line is required here. Other values under the application key
  // are left open.
  EXPECT_NE(std::find(application.begin(), application.end(), loader), application.end()) << registry;
}

TEST(DemandLoadEndToEnd, ModuleUnderAnotherNameWritesNoLoader) {
  TempFolder folder;
  fs::copy_file(testsupport::tarvelinArx(), folder / "Renamed.arx");
  const RunResult installed = run(folder, "tarv-install\n", loadModule(folder / "Renamed.arx"));
  // Without this check a module that failed to load would also leave no loader value, and the test
  // would pass for the wrong reason.
  ASSERT_TRUE(contains(installed.transcript, "Renamed.arx loaded.")) << installed.transcript;
  const std::string registry = testsupport::readFile(folder / "host.reg");
  EXPECT_FALSE(contains(registry, "\"Loader\"")) << registry;
  // The other three keys are still written under the foreign file name, so only the loader value
  // depends on it.
  EXPECT_EQ(keyValues(registry, kApplicationKey + "\\Groups").size(), 1u) << registry;
  EXPECT_EQ(keyValues(registry, kApplicationKey + "\\Commands").size(), 8u) << registry;
  EXPECT_EQ(keyValues(registry, kApplicationKey + "\\Name").size(), 1u) << registry;
}

// Three runs share one registry file: the first registers, the second loads on demand and
// uninstalls, the third finds the command gone.
TEST(DemandLoadEndToEnd, RegisteredModuleLoadsOnItsCommandUntilUninstalled) {
  TempFolder folder;
  run(folder, "tarv-install\n", loadModule(testsupport::tarvelinArx()));

  // A fresh cadhost without --load knows tarv from the registry, loads the module and runs it.
  const RunResult demand = run(folder, "tarv-nv\n\ntarv-uninstall\n");
  // This run gets no --load argument, so the load message can only come from the registration.
  EXPECT_TRUE(contains(demand.transcript, "Tarvelin.arx loaded.")) << demand.transcript;
  EXPECT_TRUE(contains(demand.transcript, "\nIn den Vordergrund setzen\n")) << demand.transcript;
  EXPECT_TRUE(contains(demand.transcript, "\nTARVELIN wurde aus der AutoCAD-Umgebung entfernt.")) << demand.transcript;
  // Looking for the bare application name covers the key and its subkeys together.
  EXPECT_FALSE(contains(testsupport::readFile(folder / "host.reg"), "Tarvelin_ARX"));

  const RunResult after = run(folder, "tarv\n");
  EXPECT_TRUE(contains(after.transcript, "Unknown command \"TARV\".")) << after.transcript;
}

// The text names TARVELIN.ARX, while the removal of an existing registration names TARVELIN. That
// difference tells the two outcomes apart.
TEST(DemandLoadEndToEnd, UninstallWithoutRegistrationSaysSo) {
  TempFolder folder;
  const RunResult result = run(folder, "tarv-uninstall\n", loadModule(testsupport::tarvelinArx()));
  EXPECT_TRUE(contains(result.transcript, "\nTARVELIN.ARX wurde aus der AutoCAD-Umgebung entfernt.")) << result.transcript;
}

} // namespace
