// After an AutoLISP handler of the module faults, the next command finds document activation
// enabled and the resource stack as it was before.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "cadhost/app/program.h"
#include "cadhost/modules/doc_manager.h"
#include "host/arx.h"
#include "tests/support/run_cadhost.h"

namespace {

// One reading of the host's state, taken while the probe command runs. The defaulted comparison
// covers all three members, so a resource stack of the right depth with the wrong handle on top
// also counts as a difference.
struct HostState {
  int activationDisables;
  std::size_t resourceDepth;
  HINSTANCE resources;
  bool operator==(const HostState&) const = default;
};

// GoogleTest finds this by name and uses it to print the values when a comparison fails.
void PrintTo(const HostState& s, std::ostream* out) {
  *out << "{disables " << s.activationDisables << ", resource depth " << s.resourceDepth << ", top "
       << s.resources << "}";
}

// The probe is a plain function without arguments, so it needs a place outside itself to leave its
// readings.
std::vector<HostState>& probes() {
  static std::vector<HostState> seen;
  return seen;
}

void probeCommand() {
  probes().push_back({cadhost::modules::activationDisableCount(), cadhost::modules::resourceStackDepth(),
                      cadhost::modules::currentResourceHandle()});
}

TEST(HostState, FaultLeavesActivationAndResourcesAsBefore) {
  auto* stack = static_cast<AcEdCommandStack*>(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
  ASSERT_NE(stack, nullptr);
  // Registered before the program runs, so that the script can call "probe" by name.
  stack->addCommand("PROBE", "probe", "probe", 0, probeCommand);

  testsupport::TempFolder folder;
  const auto script = folder / "fault.scr";
  testsupport::writeFile(script,
                         "probe\n"
                         "(cadhost-arm-fault \"access\")\n(tarv-nh)\n\nprobe\n"
                         "(cadhost-arm-fault \"cpp\")\n(tarv-nv)\n\nprobe\n");
  // Runs in this process, not as a child, because the probe reads the host's state directly. The
  // faults must not turn into a failing exit status.
  ASSERT_EQ(cadhost::runProgram({"--load", testsupport::tarvelinArx(), "--script", script.string()}), 0);

  // Stops here if a probe is missing, since the lines below index the list.
  ASSERT_EQ(probes().size(), 3u);
  // Without this, a run that began with activation disabled would pass the comparisons below.
  EXPECT_EQ(probes()[0].activationDisables, 0);
  EXPECT_EQ(probes()[1], probes()[0]);
  EXPECT_EQ(probes()[2], probes()[0]);
}

} // namespace
