// cadhost reading its standard input from a pipe, as a program that drives it would.
#include "tests/cadhost/app/shell_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace shelltest {
namespace {

// Lines given all at once, a dialog's lines among them and a last line without its newline,
// are read in order, exactly as from a script.
TEST(PipedInput, LinesAreReadInOrderAsFromAScript) {
  const std::string input = "line\n0,0\n1,1\n\ntarv-about\n{esc}\nlist\nL\n\ncommands";
  TempFolder folder;
  const RunResult fromScript = runOnPlan(folder, input, {"--load", testsupport::tarvelinArx()});
  ASSERT_EQ(fromScript.status, 0) << fromScript.errors;
  PipedCadhost piped(folder, {"plan.dxf", "--load", testsupport::tarvelinArx()});
  piped.send(input);
  EXPECT_EQ(piped.closeAndWait(), 0);
  EXPECT_EQ(piped.transcript(), fromScript.transcript);
  EXPECT_TRUE(contains(piped.transcript(), "Command: commands\nBuilt-in commands:")) << piped.transcript();
}

// No control character of the input reaches an answer; Escape in a line cancels the prompt.
TEST(PipedInput, ControlCharactersNeverReachAnAnswer) {
  TempFolder folder;
  PipedCadhost piped(folder, {});
  piped.send("saveas\n\x1b\nsaveas\nt\x07" "ab\x01" ".dxf\n");
  EXPECT_EQ(piped.closeAndWait(), 0);
  EXPECT_TRUE(contains(piped.transcript(), "File name: ^[\n*Cancel*\n")) << piped.transcript();
  EXPECT_TRUE(contains(piped.transcript(), "File name: t^Gab^A.dxf\nSaved tab.dxf\n")) << piped.transcript();
  EXPECT_TRUE(fs::exists(folder / "tab.dxf"));
}

// Escape at the file name of a dialog's file prompt cancels it: no world file named with it.
TEST(PipedInput, EscapeAtADialogFilePromptWritesNoFile) {
  TempFolder folder;
  for (const char* file : {"scan.dxf", "scan.tif"}) fs::copy_file(testsupport::sourceDir() / "examples" / file, folder / file);
  PipedCadhost piped(folder, {"scan.dxf", "--load", testsupport::tarvelinArx()});
  piped.send("tarv\nb\n#33\nl\nALL\n\nx\ni\n\x1b\n{esc}\n");
  EXPECT_EQ(piped.closeAndWait(), 0);
  EXPECT_TRUE(contains(piped.transcript(), "Proposed name: " + (folder / "scan.tfw").string() + "\n"))
      << piped.transcript();
  EXPECT_TRUE(contains(piped.transcript(), "\nFile name: ^[\n")) << piped.transcript();
  EXPECT_TRUE(contains(piped.transcript(), "Dialog> {esc}\nCommand: ")) << "the dialog is shown again\n" << piped.transcript();
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder.path())) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"piped.out", "scan.dxf", "scan.tif"}));
}

} // namespace
} // namespace shelltest
