// After an AutoLISP handler of the module faults, the next command finds document activation
// enabled and the resource stack as it was before.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "cadhost/app/program.h"
#include "host/arx.h"
#include "tests/support/host_state_probe.h"
#include "tests/support/run_cadhost.h"

namespace {

using testsupport::probeCommand;
using testsupport::probes;

TEST(HostState, FaultLeavesActivationAndResourcesAsBefore) {
  auto* stack = static_cast<AcEdCommandStack*>(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
  ASSERT_NE(stack, nullptr);
  stack->addCommand("PROBE", "probe", "probe", 0, probeCommand);

  testsupport::TempFolder folder;
  const auto script = folder / "fault.scr";
  testsupport::writeFile(script,
                         "probe\n"
                         "(cadhost-arm-fault \"access\")\n(tarv-nh)\n\nprobe\n"
                         "(cadhost-arm-fault \"cpp\")\n(tarv-nv)\n\nprobe\n");
  ASSERT_EQ(cadhost::runProgram({"--load", testsupport::tarvelinArx(), "--script", script.string()}), 0);

  ASSERT_EQ(probes().size(), 3u);
  EXPECT_EQ(probes()[0].activationDisables, 0);
  EXPECT_EQ(probes()[1], probes()[0]);
  EXPECT_EQ(probes()[2], probes()[0]);
}

} // namespace
