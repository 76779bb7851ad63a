// A batch run sees every write that failed: a plot, the module's world file or report that
// could not be written (the disk full at the first write, by the preloaded write fault library)
// makes the exit status 1 and is named on standard error, as a failed save is.
#include "tests/cadhost/app/shell_fixture.h"

#include <cerrno>

namespace shelltest {
namespace {

TEST(FailedWrites, EachMakesTheExitStatusOne) {
  const struct {
    const char* what;
    const char* script;
    const char* said; // on standard error, after the file's name
  } cases[] = {
      {"a plot", "plot\nx.svg\n", ": the plot cannot be written: "},
      {"a world file", "tarv\nclick 1011\n#32\nclick 1014\nx.tfw\n\n{esc}\n", ": World-Datei konnte nicht geschrieben werden!"},
      {"a report", "tarv\nclick 1011\n#32\nclick 1016\nx.rep\n\n{esc}\n", ": Logfile konnte nicht geschrieben werden!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    fs::copy_file(testsupport::sourceDir() / "tests/ui/fixtures/fit.dxf", folder / "fit.dxf");
    // The files are written unnamed first ("#" in the folder): the transcript is not concerned.
    const std::vector<std::string> diskFull = testsupport::writeFaults(
        {"WRITE_FAULTS_PATH=" + (folder / "#").string(), "WRITE_FAULTS_FAIL_CALL=1",
         "WRITE_FAULTS_ERRNO=" + std::to_string(ENOSPC)});
    const RunResult run =
        testsupport::runCadhost(folder.path(), {"fit.dxf", "--load", testsupport::tarvelinArx()}, c.script, diskFull);
    EXPECT_EQ(run.status, 1) << run.transcript;
    const std::string file = std::string(c.script).find("plot") == 0 ? "x.svg" : (folder / "x").string();
    EXPECT_TRUE(contains(run.errors, "cadhost: " + file)) << run.errors;
    EXPECT_TRUE(contains(run.errors, c.said)) << run.errors;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 4) << "fit.dxf, the script and the transcript";
  }
}

} // namespace
} // namespace shelltest
