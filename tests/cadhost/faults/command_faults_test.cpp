// Faults in the command handlers of a module, in the real cadhost: each is reported with its
// code, ends that command alone, and leaves the host as it was before the command.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_cadhost.h"

namespace {

using testsupport::RunResult;
using testsupport::TempFolder;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

RunResult runWithFaultingModule(const TempFolder& folder, const std::string& script) {
  // What the frames jumped over owned is lost, as a fault skips their destructors.
  return testsupport::runCadhost(folder.path(), {"--load", FAULTING_MODULE, "--save-as", "out.dxf"}, script,
                                 {"ASAN_OPTIONS=detect_leaks=0"});
}

constexpr const char* kProbeBefore = "activation enabled, resources pushed 0, CMDECHO 1";

TEST(CommandFaults, EachFaultIsReportedWithItsCodeAndTheHostIsPutBack) {
  const struct {
    const char* command;
    const char* shown;
    const char* report;
  } cases[] = {
      {"fault-access", "FAULT-ACCESS", "access violation (code C0000005)"},
      {"fault-divide", "FAULT-DIVIDE", "integer division by zero (code C0000094)"},
      {"fault-illegal", "FAULT-ILLEGAL", "illegal instruction (code C000001D)"},
      {"fault-bus", "FAULT-BUS", "bus error (code C0000006)"},
      {"fault-stack", "FAULT-STACK", "stack overflow (code C00000FD)"},
      {"fault-throw", "FAULT-THROW", "C++ exception (code E06D7363)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    TempFolder folder;
    // After the fault: the host's state, a command that reads its own input, and the save.
    const RunResult run = runWithFaultingModule(folder, std::string(c.command) + "\nfault-probe\nline\n0,0\n1,1\n\n");
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_TRUE(contains(run.transcript, "state taken, now the fault\nCommand " + std::string(c.shown) +
                                             " ended by a fault in module faulting.arx: " + c.report +
                                             ". The command was cancelled.\n"))
        << run.transcript;
    EXPECT_TRUE(contains(run.transcript, kProbeBefore)) << run.transcript;
    EXPECT_TRUE(contains(run.transcript, "Specify next point or [Undo]: 1,1\n")) << run.transcript;
    EXPECT_TRUE(contains(run.transcript, "Saved out.dxf")) << run.transcript;
    EXPECT_TRUE(contains(testsupport::readFile(folder / "out.dxf"), "\nLINE\n"));
  }
}

// Each line of the transcript reaches standard output when it ends, so a program that dies
// has shown everything up to there.
TEST(CommandFaults, TheTranscriptIsWrittenLineByLine) {
  TempFolder folder;
  const RunResult run = runWithFaultingModule(folder, "line\n0,0\n1,1\n\nfault-abort\n");
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(contains(run.transcript, "Specify next point or [Undo]: 1,1\n")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "the last line before the end\n")) << run.transcript;
}

} // namespace
