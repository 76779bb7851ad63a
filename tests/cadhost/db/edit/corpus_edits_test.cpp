// LINE, ERASE of a window and of a crossing, tarv-nv ALL, tarv-nh with the images and tarv-shear
// on every real drawing of tests/drawings (copied to a scratch folder), planned and judged by
// check_corpus_edits.py in one run each per case. A case holds a few edits of a few drawings,
// fewer where the drawings are large, so that each stays short under the sanitizers too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/run_cadhost.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kEdits[] = {"line", "erase_window", "erase_crossing", "nv", "nh", "shear"};
// Bytes of drawing that one case edits, counted once per edit.
constexpr std::uintmax_t kBytesPerCase = 1'500'000;

struct Edit {
  fs::path drawing; // relative to tests/drawings
  std::string edit;
};

struct Batch {
  std::string name;
  std::vector<Edit> edits; // drawing by drawing
};

void PrintTo(const Batch& b, std::ostream* out) { *out << b.name; }

std::vector<Batch> batches() {
  const fs::path root = testsupport::sourceDir() / "tests/drawings";
  const std::vector<fs::path> all = testsupport::realDrawings();
  std::vector<Batch> out;
  std::uintmax_t bytes = 0;
  for (const fs::path& drawing : all) {
    const std::string folder = drawing.begin()->string();
    const std::uintmax_t size = fs::file_size(root / drawing);
    for (const char* edit : kEdits) {
      if (out.empty() || bytes + size > kBytesPerCase || out.back().name.rfind(folder + "_", 0) != 0) {
        out.push_back({folder + "_" + std::to_string(out.size()), {}});
        bytes = 0;
      }
      out.back().edits.push_back({drawing, edit});
      bytes += size;
    }
  }
  return out;
}

std::string checkCorpus(const std::string& command, const fs::path& listing) {
  const fs::path script = testsupport::sourceDir() / "tests/cadhost/db/edit/check_corpus_edits.py";
  return "\n" + testsupport::commandOutput("/usr/bin/python3 '" + script.string() + "' " + command + " '" +
                                           listing.string() + "'");
}

class CorpusEdits : public testing::TestWithParam<Batch> {};

TEST_P(CorpusEdits, NothingIsLostDoubledOrLeftNamingWhatIsGone) {
  testsupport::TempFolder folder;
  const fs::path root = testsupport::sourceDir() / "tests/drawings";
  std::vector<fs::path> drawings;
  std::string plans;
  for (const Edit& e : GetParam().edits) {
    if (!drawings.empty() && drawings.back() == e.drawing) continue;
    const fs::path dir = folder / std::to_string(drawings.size());
    fs::create_directory(dir);
    fs::copy_file(root / e.drawing, dir / "in.dxf");
    drawings.push_back(e.drawing);
    plans += e.drawing.string() + "\t" + (dir / "in.dxf").string() + "\n";
  }
  testsupport::writeFile(folder / "plans", plans);
  const std::string planned = checkCorpus("plan", folder / "plans");
  ASSERT_NE(planned.find("\nok\n"), std::string::npos) << planned;

  std::string listing;
  for (const Edit& e : GetParam().edits) {
    const auto index = std::find(drawings.begin(), drawings.end(), e.drawing) - drawings.begin();
    const fs::path in = folder / std::to_string(index) / "in.dxf";
    const fs::path dir = in.parent_path() / e.edit;
    if (!fs::exists(dir / "script")) continue; // the edit does not apply to the drawing
    const fs::path out = dir / "out.dxf";
    const auto result = testsupport::runCadhost(
        dir, {in.string(), "--load", testsupport::tarvelinArx(), "--save-as", out.string()},
        testsupport::readFile(dir / "script"));
    // A drawing that cadhost cannot read is refused with a message that names it, and nothing
    // is written.
    if (result.status != 0 && !fs::exists(out) && result.errors.find("in.dxf") != std::string::npos) {
      std::printf("%s: refused: %s", e.drawing.c_str(), result.errors.c_str());
      continue;
    }
    ASSERT_EQ(result.status, 0) << e.drawing << " " << e.edit << "\n" << result.errors << result.transcript;
    testsupport::writeFile(dir / "transcript", result.transcript);
    listing += e.drawing.string() + "\t" + e.edit + "\t" + in.string() + "\t" + out.string() + "\t" +
               (dir / "transcript").string() + "\t" + dir.string() + "\n";
  }
  testsupport::writeFile(folder / "list", listing);
  const std::string output = checkCorpus("check", folder / "list");
  EXPECT_NE(output.find("\nok\n"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Drawings, CorpusEdits, testing::ValuesIn(batches()),
                         [](const testing::TestParamInfo<Batch>& info) { return info.param.name; });

} // namespace
