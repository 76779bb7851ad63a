// The real drawings of tests/drawings (copied to a scratch folder): COPY ALL, tarv-nv ALL, ERASE
// of a window and a LINE, then UNDO of all four and REDO of them, each compared byte for byte
// with the save it must equal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/run_cadhost.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

constexpr const char* kEdits = "copy\nALL\n\n0,0\n3,4\n"
                               "tarv-nv\nALL\n\n"
                               "erase\nw\n-1e6,-1e6\n0,0\n\n"
                               "line\n0,0\n1,1\n\n";

class UndoCorpus : public testing::TestWithParam<fs::path> {};

TEST_P(UndoCorpus, UndoAndRedoGiveTheSavesBack) {
  testsupport::TempFolder folder;
  fs::copy_file(testsupport::sourceDir() / "tests/drawings" / GetParam(), folder / "in.dxf");
  const auto run = testsupport::runCadhost(
      folder.path(), {"in.dxf", "--load", testsupport::tarvelinArx()},
      std::string("saveas\nbefore.dxf\n") + kEdits + "saveas\nafter.dxf\nundo\n4\nsaveas\nundone.dxf\n"
                                                     "redo\nredo\nredo\nredo\nsaveas\nredone.dxf\n");
  // A drawing cadhost refuses to open (a damaged one) has nothing to undo.
  if (run.status != 0 && run.errors.starts_with("cadhost: in.dxf, line ")) GTEST_SKIP() << run.errors;
  ASSERT_EQ(run.status, 0) << run.errors << run.transcript.substr(0, 4000);
  const std::string before = readFile(folder / "before.dxf");
  const std::string after = readFile(folder / "after.dxf");
  ASSERT_FALSE(before.empty()) << run.transcript.substr(0, 4000);
  ASSERT_NE(after, before);
  EXPECT_TRUE(readFile(folder / "undone.dxf") == before);
  EXPECT_TRUE(readFile(folder / "redone.dxf") == after);
}

INSTANTIATE_TEST_SUITE_P(Drawings, UndoCorpus, testing::ValuesIn(testsupport::realDrawings()),
                         [](const testing::TestParamInfo<fs::path>& info) {
                           std::string name = info.param.string();
                           std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                           return name + "_" + std::to_string(info.index);
                         });

} // namespace
