// The draw-order commands free the selection sets they make and never those an AutoLISP caller
// passes: the real module in cadhost, counting the live sets between commands.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "cadhost/app/program.h"
#include "cadhost/editor/input/object_selection.h"
#include "cadhost/editor/selection_sets.h"
#include "host/arx.h"
#include "tests/commands/drawing_check.h"
#include "tests/support/run_cadhost.h"

namespace {

// The command is registered as a plain function pointer and can capture nothing, so the counts
// reach the test through this static list.
std::vector<std::size_t>& liveCounts() {
  static std::vector<std::size_t> seen;
  return seen;
}

void probeCommand() { liveCounts().push_back(cadhost::selectionSets().liveCount()); }

TEST(DrawOrderSets, OwnSetsAreFreedAndBorrowedOnesKept) {
  struct Step {
    const char* what;
    const char* script;
    std::size_t liveAfter; // sets alive after the step, beyond those alive at the start
  };
  // All steps run in one session and build on each other: s stays held from the fifth step and c
  // from the eighth, so the expected numbers are running totals, not changes per step. Moving a
  // step changes what the later ones may expect.
  const Step steps[] = {
      {"nh interactive, cover \"_X\"", "tarv-nh\n3,0.5\n\n\n", 0},
      {"nh interactive, cover picked", "tarv-nh\n3,0.5\n\n2,0.5\n\n", 0},
      {"nh, empty selection", "tarv-nh\n\n", 0},
      {"nv interactive", "tarv-nv\n2,0.5\n\n", 0},
      {"a set held in AutoLISP", "(setq s (ssget))\n2,0.5\n\n", 1},
      {"nv borrows it", "(tarv-nv s)\n", 1},
      {"nh borrows it, cover \"_X\"", "(tarv-nh s)\n", 1},
      {"a second set held", "(setq c (ssget))\n4,0.5\n5,0.5\n\n", 2},
      {"nh borrows both", "(tarv-nh s c)\n", 2},
      {"nh refuses a second argument", "(tarv-nh s 1)\n", 2},
  };
  testsupport::TempFolder folder;
  drawingcheck::makeFixture("order", folder / "order.dxf");
  // The first probe takes the baseline before any step; one more follows each step, so ten steps
  // give eleven counts.
  std::string script = "probe\n";
  for (const Step& step : steps) script += std::string(step.script) + "probe\n";
  testsupport::writeFile(folder / "sets.scr", script);

  auto* stack = static_cast<AcEdCommandStack*>(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
  ASSERT_NE(stack, nullptr);
  // Must come before runProgram, since the script calls the command from its first line.
  stack->addCommand("PROBE", "probe", "probe", 0, probeCommand);
  ASSERT_EQ(cadhost::runProgram({(folder / "order.dxf").string(), "--load", testsupport::tarvelinArx(), "--script",
                                 (folder / "sets.scr").string()}),
            0);

  // The loop reads up to index 10, so a missing probe has to stop the test here. Count i + 1
  // belongs to step i, and each is measured against count 0.
  ASSERT_EQ(liveCounts().size(), std::size(steps) + 1);
  for (std::size_t i = 0; i < std::size(steps); ++i)
    EXPECT_EQ(liveCounts()[i + 1], liveCounts()[0] + steps[i].liveAfter) << steps[i].what;
}

} // namespace
