// cadhost as the host of the real module: loading and refusing files, the module's own file
// name and handle, and the fault guard for every kind of fault.
#include "tests/support/run_cadhost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using testsupport::RunResult;
using testsupport::TempFolder;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(HostingEndToEnd, FilesThatAreNoModulesAreRefusedAndTheSessionGoesOn) {
  TempFolder folder;
  testsupport::writeFile(folder / "notes.arx", "just text\n");
  // A file name on the line after ARXLOAD answers its prompt. "notes" is given without its
  // extension, and the message expected below names notes.arx. The other two paths are modules
  // made by the build, one without an entry point and one that needs a function the host lacks.
  const std::string script = "ARXLOAD\nnotes\nARXLOAD\n" + std::string(NO_ENTRY_MODULE) + "\nARXLOAD\n" +
                             MISSING_SYMBOL_MODULE + "\nARXLOAD\nabsent.arx\nCOMMANDS\ntarv-nv\n\n";
  const RunResult run = testsupport::runCadhost(folder.path(), {"--load", testsupport::tarvelinArx()}, script);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(contains(run.transcript, "notes.arx\" is not a module.")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "it has no acrxEntryPoint")) << run.transcript;
  // The symbol's name is the dynamic linker's own report. It must come while loading; binding
  // functions lazily could let the module in and fail at the first call.
  EXPECT_TRUE(contains(run.transcript, "undefined symbol: acedFunctionTheHostLacks")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "Cannot find module \"absent.arx\"")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "\nIn den Vordergrund setzen\n")) << "the loaded module still works";
}

// The module looks itself up as "Tarvelin.arx" and writes its file's path as its Loader. Loaded
// through a link whose name differs in case, it is still found, and the path is the real file's.
TEST(HostingEndToEnd, TheModuleFindsItsHandleAndRealPath) {
  TempFolder folder;
  fs::create_symlink(testsupport::tarvelinArx(), folder / "TARVELIN.ARX");
  // --registry names the file that holds the run's registry, so what tarv-install wrote can be
  // read after the program has ended.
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
  // (tarv-nv) is called twice: after the refused load it must still reach the first module, and
  // after the unload it must be an error, which a definition left by the copy would prevent.
  const RunResult run = testsupport::runCadhost(folder.path(), {"--load", testsupport::tarvelinArx()},
                                                "arxload\ncopy/Tarvelin.arx\n(tarv-nv)\n\narxunload\nTarvelin\n(tarv-nv)\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  // The loaded module is named by its resolved path, the refused one as it was typed.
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
  const RunResult run = testsupport::runCadhost(
      folder.path(), {"plan.dxf"},
      "(setq a (ssget \"_X\"))\n(sslength a)\n(setq b (ssget \"_X\"))\n(setq b nil)\n(sslength a)\n"
      "(entget (ssname a 0))\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  // The prompts before and after are part of the match, which ties the 11 to this call; the number
  // alone could come from elsewhere in the transcript.
  EXPECT_TRUE(contains(run.transcript, "Command: (sslength a)\n11\nCommand: (setq b")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "Command: (setq b nil)\nnil\nCommand: (sslength a)\n11\n"))
      << "freeing another set leaves this one\n" << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "(0 . \"CIRCLE\") (5 . \"42\")")) << run.transcript;
  // The double paren closes the group and the whole list, so the radius must be the last group.
  EXPECT_TRUE(contains(run.transcript, "(10 50.0 50.0 0.0) (40 . 20.0))")) << run.transcript;
}

TEST(HostingEndToEnd, EveryKindOfFaultInAHandlerIsCaughtAndTheHostIsSoundAfter) {
  // The codes are those Windows gives such faults: C0000005 for an access violation, C0000094 for
  // an integer division by zero, C000001D for an illegal instruction, E06D7363 for a C++ exception
  // and C00000FD for a stack overflow.
  struct Case {
    const char* kind;
    const char* code;
  } cases[] = {{"access", "C0000005"}, {"divide", "C0000094"}, {"illegal", "C000001D"},
               {"cpp", "E06D7363"},    {"stack", "C00000FD"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Each kind runs in a process and folder of its own, so one fault cannot affect the next case.
    TempFolder folder;
    // The script asks for the host's state, arms the fault, sets it off by calling (tarv-nh) and
    // asks again. (tarv-nv) then has to work, so an armed fault must strike once and not stay
    // armed.
    const std::string script = "(cadhost-host-state)\n(cadhost-arm-fault \"" + std::string(c.kind) +
                               "\")\n(tarv-nh)\n\n(cadhost-host-state)\n(tarv-nv)\n\n";
    const RunResult run = testsupport::runCadhost(folder.path(), {"--load", testsupport::tarvelinArx()}, script);
    // Status 0 shows that the host outlived the fault and ended normally.
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(contains(run.transcript, std::string("Fehlercode [") + c.code + "]")) << run.transcript;
    // Both state requests print (0 0), so each is matched together with the command after it;
    // otherwise one answer could satisfy both checks.
    EXPECT_TRUE(contains(run.transcript, "Command: (cadhost-host-state)\n(0 0)\nCommand: (cadhost-arm-fault")) << run.transcript;
    EXPECT_TRUE(contains(run.transcript, "Command: (cadhost-host-state)\n(0 0)\nCommand: (tarv-nv)"))
        << "after the fault: activation enabled, no resources left pushed\n" << run.transcript;
    EXPECT_TRUE(contains(run.transcript, "\nIn den Vordergrund setzen\n")) << run.transcript;
  }
}

} // namespace
