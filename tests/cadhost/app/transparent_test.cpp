// Transparent commands: only a command made transparent runs at a prompt of another with a
// leading apostrophe, and never inside another transparent command.
#include "tests/cadhost/app/shell_fixture.h"

namespace shelltest {
namespace {

TEST(Transparent, OnlyTransparentCommandsRunAtAPromptAndNeverNested) {
  const struct {
    const char* name;
    const char* atPrompt; // typed at LINE's second point prompt, before 1,1 ends the line
    const char* said;
  } cases[] = {
      {"a transparent module command", "'fault-ask\nhello\n", "fault-ask got \"hello\""},
      {"a transparent built-in", "'setvar\npickbox\n\n", "New value for PICKBOX <0>: \n"},
      {"a modal module command", "'fault-modal\n", "FAULT-MODAL cannot be used transparently: type it at the command prompt.\n"},
      {"a modal built-in", "'line\n", "LINE cannot be used transparently: type it at the command prompt.\n"},
      {"one transparent inside another", "'fault-ask\n'redraw\nhi\n",
       "'REDRAW cannot run inside the transparent command FAULT-ASK.\n\nfault-ask text: hi\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string script = std::string("line\n0,0\n") + c.atPrompt + "1,1\n\nlist\nL\n\n";
    const RunResult run = runOnPlan(folder, script, {"--load", FAULTING_MODULE});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(contains(run.transcript, c.said)) << run.transcript;
    EXPECT_TRUE(contains(run.transcript, "from 0,0,0 to 1,1,0")) << "LINE goes on\n" << run.transcript;
  }
}

// The fit command is modal: typed at its own pick prompt it is refused, and the fit goes on.
TEST(Transparent, TheModuleMainCommandIsRefusedAtItsOwnPrompt) {
  TempFolder folder;
  const RunResult run = runOnPlan(folder, "tarv\nb\n'tarv\n^C\n{esc}\ncommands\n", {"--load", testsupport::tarvelinArx()});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(contains(run.transcript, "TARV cannot be used transparently")) << run.transcript;
  EXPECT_EQ(occurrences(run.transcript, "Dialog> "), 2u) << "no second dialog inside the first\n" << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "Command: commands\nBuilt-in commands:")) << run.transcript;
}

} // namespace
} // namespace shelltest
