// Commands started from the overview: the host's resource stack is back where it was after each,
// and the command itself ran with the module's resources (its dialog template was found).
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

TEST(OverviewHostState, ResourceStackIsRestoredAfterEveryWayOut) {
  auto* stack = static_cast<AcEdCommandStack*>(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
  ASSERT_NE(stack, nullptr);
  stack->addCommand("PROBE", "probe", "probe", 0, probeCommand);

  testsupport::TempFolder folder;
  testsupport::writeFile(folder / "overview.scr",
                         "probe\n"
                         "tarv?\ndblclick 1000 7\n{enter}\nprobe\n"  // about, after the dialog
                         "tarv?\nclick 1000 7\nclick 1\n{enter}\nprobe\n" // about, from OK
                         "tarv?\nclick 1\nprobe\n"                   // nothing chosen
                         "tarv?\n{esc}\nprobe\n");
  testing::internal::CaptureStdout();
  const int status = cadhost::runProgram({"--load", testsupport::tarvelinArx(), "--script",
                                          (folder / "overview.scr").string()});
  const std::string transcript = testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, 0) << transcript;

  ASSERT_EQ(probes().size(), 5u) << transcript;
  for (std::size_t i = 1; i < probes().size(); ++i) EXPECT_EQ(probes()[i], probes()[0]) << i;
  // Both commands chosen found their template among the module's resources.
  int abouts = 0;
  for (std::size_t at = transcript.find("Tarvelin 3 Versioninformation"); at != std::string::npos;
       at = transcript.find("Tarvelin 3 Versioninformation", at + 1))
    ++abouts;
  EXPECT_EQ(abouts, 2) << transcript;
}

} // namespace
