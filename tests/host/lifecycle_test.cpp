// The application messages against a recording fake host: what initialisation registers and in
// which bracket, the AutoLISP definitions, unloading, and the messages that do nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/arx.h"
#include "host/banner.h"
#include "tests/host/fake_host.h"

namespace {

using Calls = std::vector<std::string>;

// Resets the shared fake before each test; the reference keeps pointing to the same object.
class LifecycleTest : public ::testing::Test {
protected:
  void SetUp() override { fakehost::reset(); }
  fakehost::State& host = fakehost::state();
};

TEST_F(LifecycleTest, InitialisationRegistersEveryCommandInsideTheResourceBracket) {
  // Supplies a non-null address as the message's argument. The fakes never read through it.
  int marker = 0;
  EXPECT_EQ(acrxEntryPoint(AcRx::kInitAppMsg, &marker), AcRx::kRetOK);
  // Unlocking comes before the resource push, and all nine additions lie between "push" and "pop".
  // The last command is the one whose global and local names differ.
  EXPECT_EQ(host.calls, (Calls{"mdi aware", "unlock", "push",
                               "add Tarvelin Tarvelin Tarvelin 0", "add Tarvelin tarv tarv 0",
                               "add Tarvelin tarv-shear tarv-shear 0", "add Tarvelin tarv-nh tarv-nh 0",
                               "add Tarvelin tarv-nv tarv-nv 0", "add Tarvelin tarv-install tarv-install 0",
                               "add Tarvelin tarv-uninstall tarv-uninstall 0",
                               "add Tarvelin tarv-about tarv-about 0", "add Tarvelin Tarvelin? tarv? 0", "pop"}));
  std::string banner;
  // The table ends with a null pointer. Comparing the whole output also proves that nothing else
  // was printed.
  for (int i = 0; kBannerLines[i] != nullptr; ++i) banner += kBannerLines[i];
  EXPECT_EQ(host.printed, banner);
}

// A refused definition gets no "regfunc", but the codes do not move up: after "defun tarv-nh 3"
// the next function still has code 4. A shift would make a code reach the wrong row.
TEST_F(LifecycleTest, DrawingLoadedDefinesTheSevenFunctionsAndSkipsARefusedOne) {
  host.failingDefun = "tarv-nh";
  EXPECT_EQ(acrxEntryPoint(AcRx::kLoadDwgMsg, nullptr), AcRx::kRetOK);
  EXPECT_EQ(host.calls, (Calls{"defun Tarvelin 0", "regfunc 0", "defun tarv 1", "regfunc 1", "defun tarv-shear 2",
                               "regfunc 2", "defun tarv-nh 3", "defun tarv-nv 4", "regfunc 4", "defun tarv-install 5",
                               "regfunc 5", "defun tarv-uninstall 6", "regfunc 6"}));
}

TEST_F(LifecycleTest, UnloadingRemovesTheGroupAndOtherMessagesDoNothing) {
  // Unloading removes the whole group in one call instead of command by command.
  EXPECT_EQ(acrxEntryPoint(AcRx::kUnloadAppMsg, nullptr), AcRx::kRetOK);
  EXPECT_EQ(host.calls, (Calls{"remove Tarvelin"}));
  for (auto message : {AcRx::kNullMsg, AcRx::kUnloadDwgMsg, AcRx::kInvkSubrMsg, static_cast<AcRx::AppMsgCode>(99)}) {
    // Clears the removal recorded above, or that of an earlier message, so that an empty list
    // really belongs to this message.
    fakehost::reset();
    EXPECT_EQ(acrxEntryPoint(message, nullptr), AcRx::kRetOK) << message;
    EXPECT_TRUE(host.calls.empty()) << message;
    EXPECT_EQ(host.printed, "") << message;
  }
}

} // namespace
