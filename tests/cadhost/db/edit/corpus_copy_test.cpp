// COPY ALL with a displacement on every real drawing of tests/drawings (copied to a scratch
// folder), a few drawings per case, judged by ezdxf in one run of check_corpus.py per case; and
// on the fixtures that each show one way a copy can go wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/run_cadhost.h"

namespace {

namespace fs = std::filesystem;

// A case holds a few drawings, fewer where they are large, so that each stays short under the
// sanitizers too.
constexpr std::size_t kDrawingsPerCase = 6;
constexpr std::uintmax_t kBytesPerCase = 1'200'000;
constexpr const char* kCopyAll = "copy\nALL\n\n0,0\n3,4,5\n";

struct Batch {
  std::string name;
  std::vector<fs::path> drawings; // relative to root
  fs::path root = "tests/drawings";
  const char* said = "";          // what COPY must say
};

void PrintTo(const Batch& b, std::ostream* out) { *out << b.name; }

// The drawings of each folder below tests/drawings, in name order, a few to a case.
std::vector<Batch> batches() {
  const fs::path root = testsupport::sourceDir() / "tests/drawings";
  const std::vector<fs::path> all = testsupport::realDrawings();
  std::vector<Batch> out;
  std::uintmax_t bytes = 0;
  for (const fs::path& drawing : all) {
    const std::string folder = drawing.begin()->string();
    const std::uintmax_t size = fs::file_size(root / drawing);
    if (out.empty() || out.back().drawings.size() == kDrawingsPerCase || bytes + size > kBytesPerCase ||
        out.back().name.rfind(folder + "_", 0) != 0) {
      out.push_back({folder + "_" + std::to_string(out.size()), {}, "tests/drawings"});
      bytes = 0;
    }
    out.back().drawings.push_back(drawing);
    bytes += size;
  }
  return out;
}

class CorpusCopy : public testing::TestWithParam<Batch> {};

TEST_P(CorpusCopy, EveryCopyIsItsOriginalTranslated) {
  testsupport::TempFolder folder;
  const fs::path root = testsupport::sourceDir() / GetParam().root;
  std::string listing;
  for (std::size_t i = 0; i < GetParam().drawings.size(); ++i) {
    const fs::path& drawing = GetParam().drawings[i];
    const fs::path dir = folder / std::to_string(i);
    fs::create_directory(dir);
    fs::copy_file(root / drawing, dir / "in.dxf");
    const auto result = testsupport::runCadhost(dir, {"in.dxf", "--save-as", (dir / "out.dxf").string()}, kCopyAll);
    // A drawing that cadhost cannot read is refused with a message that names it, and nothing
    // is written.
    if (result.status != 0 && !fs::exists(dir / "out.dxf") && result.errors.find("in.dxf") != std::string::npos) {
      std::printf("%s: refused: %s", drawing.c_str(), result.errors.c_str());
      continue;
    }
    ASSERT_EQ(result.status, 0) << drawing << "\n" << result.errors << result.transcript;
    EXPECT_NE(result.transcript.find(GetParam().said), std::string::npos) << result.transcript;
    testsupport::writeFile(dir / "transcript", result.transcript);
    listing += drawing.string() + "\t" + (dir / "in.dxf").string() + "\t" + (dir / "out.dxf").string() + "\t" +
               (dir / "transcript").string() + "\t3\t4\t5\n";
  }
  testsupport::writeFile(folder / "list", listing);
  const fs::path script = testsupport::sourceDir() / "tests/cadhost/db/edit/check_corpus.py";
  const std::string output =
      "\n" + testsupport::commandOutput("/usr/bin/python3 '" + script.string() + "' copied '" + (folder / "list").string() + "'");
  EXPECT_NE(output.find("\nok\n"), std::string::npos) << output;
}

const auto kName = [](const testing::TestParamInfo<Batch>& info) { return info.param.name; };

INSTANTIATE_TEST_SUITE_P(Drawings, CorpusCopy, testing::ValuesIn(batches()), kName);

INSTANTIATE_TEST_SUITE_P(
    Fixtures, CorpusCopy,
    testing::Values(
        Batch{"dimensions_each_add_a_block", {"edit_dimensions.dxf"}, "tests/fixtures"},
        Batch{"bodies_left_out_and_named", {"edit_unmovable.dxf"}, "tests/fixtures",
              "3 objects cannot be moved and were not copied: 2 3DSOLID, 1 REGION.\n"},
        Batch{"r12_dimensions_get_blocks", {"edit_r12_dims.dxf"}, "tests/fixtures"},
        Batch{"r12_seed_without_handling", {"edit_r12.dxf"}, "tests/fixtures"},
        Batch{"old_code_order", {"edit_old_order.dxf"}, "tests/fixtures"}),
    kName);

} // namespace
