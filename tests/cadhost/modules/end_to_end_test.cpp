// cadhost as the host of the real module: loading and refusing files, the module's own file
// name and handle, and the fault guard for every kind of fault.
#include "tests/support/run_cadhost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace fs = std::filesystem;
using testsupport::RunResult;
using testsupport::TempFolder;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(HostingEndToEnd, FilesThatAreNoModulesAreRefusedAndTheSessionGoesOn) {
  TempFolder folder;
  testsupport::writeFile(folder / "notes.arx", "just text\n");
  // Each ARXLOAD is followed by the file name it asks for. "notes" is given without its extension,
  // and the message expected below names notes.arx. The four refusals come before tarv-nv, so its
  // output shows that they did not disturb the module loaded at the start.
  const std::string script = "ARXLOAD\nnotes\nARXLOAD\n" + std::string(NO_ENTRY_MODULE) + "\nARXLOAD\n" +
                             MISSING_SYMBOL_MODULE + "\nARXLOAD\nabsent.arx\nCOMMANDS\ntarv-nv\n\n";
  const RunResult run = testsupport::runCadhost(folder.path(), {"--load", testsupport::tarvelinArx()}, script);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(contains(run.transcript, "notes.arx\" is not a module.")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "it has no acrxEntryPoint")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "undefined symbol: acedFunctionTheHostLacks")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "Cannot find module \"absent.arx\"")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "\nIn den Vordergrund setzen\n")) << "the loaded module still works";
}

// The module looks itself up as "Tarvelin.arx" and writes its file's path as its Loader. Loaded
// through a link whose name differs in case, it is still found, and the path is the real file's.
TEST(HostingEndToEnd, TheModuleFindsItsHandleAndRealPath) {
  TempFolder folder;
  // The link lies in the temporary folder, so a path taken from the link and not from the file
  // behind it would differ from the canonical one expected in the registry.
  fs::create_symlink(testsupport::tarvelinArx(), folder / "TARVELIN.ARX");
  const RunResult run = testsupport::runCadhost(folder.path(), {"--load", "TARVELIN.ARX", "--registry", "r.reg"},
                                                "tarv-install\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::string registry = testsupport::readFile(folder / "r.reg");
  EXPECT_TRUE(contains(registry, "\"Loader\"=\"" + fs::canonical(testsupport::tarvelinArx()).string() + "\""))
      << registry;
}

// A second copy of a loaded module, from another folder, is refused with the first one's path;
// the first keeps its commands and AutoLISP functions.
TEST(HostingEndToEnd, TheSameModuleFromASecondPathIsRefused) {
  TempFolder folder;
  fs::create_directories(folder / "copy");
  fs::copy_file(testsupport::tarvelinArx(), folder / "copy" / "Tarvelin.arx");
  // (tarv-nv) is called twice: after the refused copy, where the first module must still answer,
  // and after the unload, where a function left over from the copy would answer in place of the
  // error.
  const RunResult run = testsupport::runCadhost(folder.path(), {"--load", testsupport::tarvelinArx()},
                                                "arxload\ncopy/Tarvelin.arx\n(tarv-nv)\n\narxunload\nTarvelin\n(tarv-nv)\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(contains(run.transcript, "Tarvelin.arx is already loaded from " +
                                           fs::canonical(testsupport::tarvelinArx()).string() +
                                           "; \"copy/Tarvelin.arx\" was not loaded.\n"))
      << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "\nIn den Vordergrund setzen\n")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "Tarvelin.arx unloaded.\nCommand: (tarv-nv)\n; error: no function definition"))
      << "no function of the copy is left behind\n" << run.transcript;
}

// AutoLISP over cadhost's own selection sets and entity data.
TEST(HostingEndToEnd, AutoLispSelectionSetsLiveWhileAVariableHoldsThem) {
  TempFolder folder;
  fs::copy_file(testsupport::sourceDir() / "tests/fixtures/r2000.dxf", folder / "plan.dxf");
  // Two sets are made over the same drawing and the second is let go, so that a release which hit
  // the wrong set would change the length of the first.
  const RunResult run = testsupport::runCadhost(
      folder.path(), {"plan.dxf"},
      "(setq a (ssget \"_X\"))\n(sslength a)\n(setq b (ssget \"_X\"))\n(setq b nil)\n(sslength a)\n"
      "(entget (ssname a 0))\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  // The prompt and the next command are part of the expected text, which ties the 11 to this call
  // and keeps it apart from the second (sslength a) below.
  EXPECT_TRUE(contains(run.transcript, "Command: (sslength a)\n11\nCommand: (setq b")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "Command: (setq b nil)\nnil\nCommand: (sslength a)\n11\n"))
      << "freeing another set leaves this one\n" << run.transcript;
  // The first entity of the fixture drawing is a circle with handle 42, centre 50,50 and radius
  // 20; the two checks look at the start and the end of its data.
  EXPECT_TRUE(contains(run.transcript, "(0 . \"CIRCLE\") (5 . \"42\")")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "(10 50.0 50.0 0.0) (40 . 20.0))")) << run.transcript;
}

// Each kind of fault gets a cadhost run of its own, so none can hide behind the effects of
// another. The script asks for the host's state, arms the fault, sets it off with (tarv-nh), then
// asks again and calls another function of the same module.
TEST(HostingEndToEnd, EveryKindOfFaultInAHandlerIsCaughtAndTheHostIsSoundAfter) {
  struct Case {
    const char* kind;
    const char* code;
  } cases[] = {{"access", "C0000005"}, {"divide", "C0000094"}, {"illegal", "C000001D"},
               {"cpp", "E06D7363"},    {"stack", "C00000FD"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TempFolder folder;
    const std::string script = "(cadhost-host-state)\n(cadhost-arm-fault \"" + std::string(c.kind) +
                               "\")\n(tarv-nh)\n\n(cadhost-host-state)\n(tarv-nv)\n\n";
    const RunResult run = testsupport::runCadhost(folder.path(), {"--load", testsupport::tarvelinArx()}, script);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(contains(run.transcript, std::string("Fehlercode [") + c.code + "]")) << run.transcript;
    // The two state checks differ in the command that follows (0 0): arming the fault here,
    // (tarv-nv) in the next one. The same stretch of transcript therefore cannot satisfy both, and
    // the second has to come from after the fault.
    EXPECT_TRUE(contains(run.transcript, "Command: (cadhost-host-state)\n(0 0)\nCommand: (cadhost-arm-fault")) << run.transcript;
    EXPECT_TRUE(contains(run.transcript, "Command: (cadhost-host-state)\n(0 0)\nCommand: (tarv-nv)"))
        << "after the fault: activation enabled, no resources left pushed\n" << run.transcript;
    EXPECT_TRUE(contains(run.transcript, "\nIn den Vordergrund setzen\n")) << run.transcript;
  }
}

// A fault in a module's static constructor refuses the module; one in its static destructor
// leaves it loaded and marked broken. Either way cadhost goes on and saves the drawing.
struct StaticFault {
  const char* module; // in STATIC_FAULT_MODULES, without ".arx"
  const char* fault;  // as the message names it
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter; without it
// the struct would appear as raw bytes.
void PrintTo(const StaticFault& c, std::ostream* out) { *out << c.module; }

class StaticFaults : public testing::TestWithParam<StaticFault> {};

// One script serves both kinds of module, and the checks then split by where the fault strikes.
// The script ends by drawing a line, and the drawing is saved to out.dxf, so each case also shows
// that cadhost is still usable afterwards.
TEST_P(StaticFaults, TheModuleIsRefusedOrMarkedBrokenAndCadhostGoesOn) {
  const StaticFault& c = GetParam();
  const std::string module = c.module;
  const std::string path = std::string(STATIC_FAULT_MODULES) + "/" + module + ".arx";
  // The module's name decides which outcome is expected: "load_divide" faults in its constructor,
  // while "unload_divide" does not begin with "load_" and faults in its destructor.
  const bool atLoad = module.starts_with("load_");
  TempFolder folder;
  // The steps are load, probe, unload, probe, unload, load, then a line from 0,0 to 1,1. With a
  // load_ module the first step already faults, so both probes find no command and the last load
  // is refused. With an unload_ module the first probe answers, the first unload faults, and the
  // remaining steps meet a module that is broken but still loaded.
  const std::string script = "arxload\n" + path + "\nstatic-probe\narxunload\n" + module + "\nstatic-probe\narxunload\n" +
                             module + "\narxload\n" + path + "\nline\n0,0\n1,1\n\n";
  // The frames a fault jumped over leave what they owned behind.
  const RunResult run = testsupport::runCadhost(folder.path(), {"--save-as", "out.dxf"}, script,
                                                {"ASAN_OPTIONS=detect_leaks=0"});
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  const std::string fault = std::string(c.fault);
  if (atLoad) {
    EXPECT_TRUE(contains(run.transcript, module + ".arx faulted while it was loaded: " + fault + ". It was not loaded.\n"))
        << run.transcript;
    EXPECT_FALSE(contains(run.transcript, "static-probe is alive")) << run.transcript;
    // Nothing else is loaded in this run, so a refused module must leave the list of modules
    // empty.
    EXPECT_TRUE(contains(run.transcript, module + " is not loaded. No module is loaded.\n")) << run.transcript;
    EXPECT_TRUE(contains(run.transcript, module + ".arx faulted while it was loaded before; it cannot be loaded again"))
        << "a second load is refused too\n" << run.transcript;
  } else {
    EXPECT_TRUE(contains(run.transcript, "static-probe is alive")) << run.transcript;
    // The expected text runs on into the next command, so "Unknown command" is known to answer the
    // probe made right after the fault and not some other line.
    EXPECT_TRUE(contains(run.transcript, module + ".arx faulted while it was unloaded: " + fault +
                                             ". It stays loaded, marked broken.\nCommand: static-probe\nUnknown command"))
        << "its commands are gone\n" << run.transcript;
    EXPECT_TRUE(contains(run.transcript, module + ".arx is broken (it faulted while it was unloaded) and stays loaded"))
        << run.transcript;
    // The second load finds the broken module still in place, so it neither maps the file again
    // nor reruns its constructors.
    EXPECT_TRUE(contains(run.transcript, module + ".arx is already loaded.\n")) << run.transcript;
  }
  EXPECT_TRUE(contains(run.transcript, "Saved out.dxf")) << run.transcript;
  // DXF puts each value on a line of its own, so the line breaks around LINE match the entity's
  // type and not a longer word that contains it.
  EXPECT_TRUE(contains(testsupport::readFile(folder / "out.dxf"), "\nLINE\n"));
}

// The last argument names each case after its module, as in
// EachWay/StaticFaults.TheModuleIsRefusedOrMarkedBrokenAndCadhostGoesOn/load_access. GoogleTest
// wants these names unique and made of letters, digits and underscores, which a new module's name
// has to respect. The fault text has to match cadhost's message word for word, code included.
INSTANTIATE_TEST_SUITE_P(
    EachWay, StaticFaults,
    testing::Values(StaticFault{"load_access", "access violation (code C0000005)"},
                    StaticFault{"load_divide", "integer division by zero (code C0000094)"},
                    StaticFault{"load_illegal", "illegal instruction (code C000001D)"},
                    StaticFault{"load_abort", "abort (code 40000015)"},
                    StaticFault{"unload_access", "access violation (code C0000005)"},
                    StaticFault{"unload_divide", "integer division by zero (code C0000094)"},
                    StaticFault{"unload_illegal", "illegal instruction (code C000001D)"},
                    StaticFault{"unload_abort", "abort (code 40000015)"}),
    [](const auto& info) { return std::string(info.param.module); });

} // namespace
