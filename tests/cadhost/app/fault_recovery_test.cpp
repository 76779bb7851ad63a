// A fault caught in the middle of a module's AutoLISP call (inside the command it runs through
// acedCommand, or inside its dialog) leaves the shell's input as it was: the next command reads
// its own answers.
#include "tests/cadhost/app/shell_fixture.h"

namespace shelltest {
namespace {

TEST(FaultRecovery, NextCommandReadsItsOwnInputAfterAFaultInsideANestedCommandOrDialog) {
  const struct {
    const char* name;
    const char* call;
    const char* code;
  } cases[] = {
      {"inside the COPY that tarv-nh runs", "(tarv-nh (ssget \"_X\"))\n", "C0000005"},
      {"inside the transformation dialog", "(tarv)\n", "C0000094"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string kind = std::string(c.code) == "C0000005" ? "access" : "divide";
    const std::string script = "(cadhost-arm-fault \"" + kind + "@input\")\n" + c.call + "\nlist\nall\n\ncommands\nsetvar\ncmdecho\n\n";
    // What the frames jumped over owned is lost, as a fault skips their destructors.
    const RunResult run = runOnPlan(folder, script, {"--load", testsupport::tarvelinArx(), "--save-as", "out.dxf"},
                                    {"ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(contains(run.transcript, std::string("Fehlercode [") + c.code + "]")) << run.transcript;
    EXPECT_TRUE(contains(run.transcript, "Command: list\nSelect objects: all\n7 found, 7 total\nSelect objects: \n"))
        << run.transcript;
    EXPECT_TRUE(contains(run.transcript, "Command: commands\nBuilt-in commands:")) << run.transcript;
    EXPECT_TRUE(contains(run.transcript, "New value for CMDECHO <1>: ")) << "CMDECHO is set back\n" << run.transcript;
    EXPECT_EQ(occurrences(testsupport::readFile(folder / "out.dxf"), "\nLINE\n"), 4u) << "no copy was made";
  }
}

} // namespace
} // namespace shelltest
