// cadhost itself on files of other writers: the one line on what was unusual, a binary drawing
// saved as it came, and a file that is no DXF refused for what it is, at start and by OPEN.
#include <gtest/gtest.h>

#include "tests/support/run_cadhost.h"

using namespace testsupport;

namespace {

std::filesystem::path fixture(const std::string& name) { return sourceDir() / "tests" / "fixtures" / name; }

TEST(CadhostFiles, UnusualFilesAreSaidAndSavedAsTheyCame) {
  for (const char* name : {"dxf/quirk_cr_only.dxf", "dxf/quirk_eof_lower_case.dxf", "dxf/binary_r12.dxf"}) {
    SCOPED_TRACE(name);
    TempFolder folder;
    const auto drawing = folder / "in.dxf";
    writeFile(drawing, readFile(fixture(name)));
    const RunResult run = runCadhost(folder.path(), {drawing.string(), "--save-as", "out.dxf"}, "quit\n");
    EXPECT_EQ(run.status, 0) << run.errors;
    const bool unusual = std::string_view(name).find("quirk") != std::string_view::npos;
    EXPECT_EQ(run.transcript.rfind(drawing.string() + ": unusual, kept as it is: ", 0) == 0, unusual) << run.transcript;
    EXPECT_EQ(readFile(folder / "out.dxf"), readFile(drawing));
    const RunResult opened = runCadhost(folder.path(), {}, "open\nin.dxf\nquit\n");
    EXPECT_EQ(opened.transcript.find("in.dxf: unusual, kept as it is: ") != std::string::npos, unusual)
        << opened.transcript;
  }
}

TEST(CadhostFiles, FileThatIsNoDxfIsNamedForWhatItIs) {
  TempFolder folder;
  writeFile(folder / "plan.dwg", std::string("AC1027\0\0\0\0\x1b]0;x\x07", 15));
  const RunResult atStart = runCadhost(folder.path(), {"plan.dwg"}, "quit\n");
  EXPECT_EQ(atStart.status, 1);
  EXPECT_NE(atStart.errors.find("plan.dwg: cannot be read as DXF: it is a DWG drawing (AC1027, AutoCAD 2013)"),
            std::string::npos)
      << atStart.errors;
  const RunResult byOpen = runCadhost(folder.path(), {}, "open\nplan.dwg\nquit\n");
  EXPECT_EQ(byOpen.status, 0);
  EXPECT_NE(byOpen.transcript.find("Cannot open the drawing: plan.dwg: cannot be read as DXF: it is a DWG drawing"),
            std::string::npos)
      << byOpen.transcript;
}

} // namespace
