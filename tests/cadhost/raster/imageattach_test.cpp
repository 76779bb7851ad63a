// IMAGEATTACH in the real cadhost program, read back by ezdxf.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "tests/support/run_cadhost.h"
#include "tests/cadhost/raster/tools.h"

namespace {

using testsupport::readFile;
using testsupport::runCadhost;
using testsupport::TempFolder;

// Keeps the words std::stod accepts and drops those it throws on, such as a file name that starts
// with a letter. stod is content with a leading number, so a word like 3D would count as 3.
std::vector<double> numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> values;
  for (std::string word; in >> word;) {
    try {
      values.push_back(std::stod(word));
    } catch (...) {
    }
  }
  return values;
}

// A multimap keeps equal keys in the order of insertion, so the values come out in the order of
// the script's output lines. The tests count on that when they take the last two images. An
// unknown key gives an empty vector.
std::vector<std::string> all(const std::multimap<std::string, std::string>& facts, const std::string& key) {
  std::vector<std::string> out;
  for (auto [it, end] = facts.equal_range(key); it != end; ++it) out.push_back(it->second);
  return out;
}

// Two images of one file, the first placed, scaled and rotated, the second with the defaults,
// in each kind of drawing: one definition with both reactors, what ezdxf reads is the placement.
TEST(ImageAttach, AttachesAndOtherProgramsReadIt) {
  const char* drawings[] = {nullptr, "r2000.dxf", "r2004.dxf", "r2018.dxf"};
  for (const char* drawing : drawings) {
    SCOPED_TRACE(drawing ? drawing : "new drawing");
    TempFolder folder;
    workflow::writeTwoColourPng(folder / "scan.png", 40, 20);
    std::vector<std::string> args;
    if (drawing) {
      std::filesystem::copy_file(testsupport::sourceDir() / "tests/fixtures" / drawing, folder / "in.dxf");
      args.push_back("in.dxf");
    }
    args.insert(args.end(), {"--save-as", "out.dxf"});
    // The first attachment answers the scale with -1, which is refused and asked again, so 2
    // becomes the scale and 30 the angle. In the second, three empty lines take the defaults for
    // point, scale and angle.
    const auto run = runCadhost(folder.path(), args,
                                "IMAGEATTACH\nscan.png\n100,50\n-1\n2\n30\n"
                                "imageattach\nscan.png\n\n\n\n");
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_NE(run.transcript.find("A positive number is required."), std::string::npos) << run.transcript;
    EXPECT_NE(run.transcript.find("PNG image scan.png, 40 x 20 pixels, attached as "), std::string::npos)
        << run.transcript;

    std::string raw;
    const auto facts = workflow::readDrawing(folder / "out.dxf", &raw);
    ASSERT_FALSE(facts.contains("failed")) << raw;
    EXPECT_EQ(all(facts, "audit_errors"), std::vector<std::string>{"0"}) << raw;
    EXPECT_FALSE(facts.contains("audit_image_fix")) << raw;
    const std::string classes = all(facts, "classes").at(0);
    // Spaces around both the list and the name make this a whole-word search; without them IMAGE
    // would be found inside IMAGEDEF.
    for (const char* name : {"IMAGE", "IMAGEDEF", "IMAGEDEF_REACTOR", "RASTERVARIABLES"})
      EXPECT_NE((" " + classes + " ").find(std::string(" ") + name + " "), std::string::npos) << classes;
    const auto entries = all(facts, "image_dict_entry");
    // One entry for two attachments: the second has to find the definition the first one made.
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "scan"), 1) << raw;

    // The fixtures may hold images of their own: the new ones come last.
    auto images = all(facts, "image");
    ASSERT_GE(images.size(), 2u) << raw;
    images.erase(images.begin(), images.end() - 2);
    // Scale 2 at 30 degrees gives c = 1.732 and s = 1, so a pixel step along the width is (1.732,
    // 1) and one along the height, a quarter turn on, is (-1, 1.732). With the defaults the steps
    // are (1, 0) and (0, 1).
    const double c = 2 * std::cos(M_PI / 6), s = 2 * std::sin(M_PI / 6);
    const std::vector<std::vector<double>> expected = {{100, 50, c, s, -s, c, 40, 20, 3},
                                                       {0, 0, 1, 0, 0, 1, 40, 20, 3}};
    for (std::size_t i = 0; i < 2; ++i) {
      // The first word is cut off before the parsing, because one that begins with a digit would
      // be taken for a number and shift the values after it.
      const auto got = numbers(images[i].substr(images[i].find(' ')));
      ASSERT_EQ(got.size(), expected[i].size()) << images[i];
      for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], expected[i][k], 1e-9) << images[i];
    }
    // The definition's reactor list: the dictionary and the two images' reactors.
    const auto defs = all(facts, "image_def");
    for (auto it = defs.end() - 2; it != defs.end(); ++it)
      EXPECT_EQ(it->substr(it->find(' ') + 1), "scan.png 40 20 2 reactors 3 has_mine 1 reactor_points_back 1") << raw;
  }
}

// A saved drawing attached to again shares the definition of an unchanged file; a file whose size
// changed gets a definition of its own under a new dictionary entry.
TEST(ImageAttach, SharesTheDefinitionOnlyWhileTheFileKeepsItsSize) {
  TempFolder folder;
  workflow::writeTwoColourPng(folder / "scan.png", 40, 20);
  // Each run opens what the run before it saved, hence the ASSERTs: without one.dxf the later
  // steps would show nothing.
  ASSERT_EQ(runCadhost(folder.path(), {"--save-as", "one.dxf"}, "IMAGEATTACH\nscan.png\n\n\n\n").status, 0);
  ASSERT_EQ(runCadhost(folder.path(), {"one.dxf", "--save-as", "two.dxf"}, "IMAGEATTACH\nscan.png\n5,5\n\n\n").status, 0);
  // Same name, other size: 40 x 20 becomes 30 x 10, so the definition stored in two.dxf no longer
  // fits the file.
  workflow::writeTwoColourPng(folder / "scan.png", 30, 10);
  const auto run = runCadhost(folder.path(), {"two.dxf", "--save-as", "three.dxf"}, "IMAGEATTACH\nscan.png\n9,9\n\n\n");
  ASSERT_EQ(run.status, 0) << run.transcript;

  std::string raw;
  const auto facts = workflow::readDrawing(folder / "three.dxf", &raw);
  EXPECT_EQ(all(facts, "audit_errors"), std::vector<std::string>{"0"}) << raw;
  EXPECT_EQ(all(facts, "image_dict_entry"), (std::vector<std::string>{"scan", "scan_1"})) << raw;
  const auto defs = all(facts, "image_def");
  // One value for each of the three images, though there are only two definitions. The first two
  // show the shared one, whose 3 reactors belong to the dictionary and two images; the third shows
  // the new one with 2, for the dictionary and its single image.
  ASSERT_EQ(defs.size(), 3u) << raw;
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_EQ(defs[i].substr(defs[i].find(' ') + 1), "scan.png 40 20 1 reactors 3 has_mine 1 reactor_points_back 1");
  EXPECT_EQ(defs[2].substr(defs[2].find(' ') + 1), "scan.png 30 10 1 reactors 2 has_mine 1 reactor_points_back 1");
}

TEST(ImageAttach, RefusesWhatCannotBeAttachedAndLeavesTheDrawing) {
  struct Case {
    const char* name;
    const char* drawing; // fixture, or null for a new drawing
    const char* script;
    // Null where no message is looked for and only the saved drawing is checked.
    const char* says;
  };
  const Case cases[] = {
      {"missing file", nullptr, "IMAGEATTACH\nnothere.png\n", "File not found: nothere.png. Nothing attached."},
      {"not a raster", nullptr, "IMAGEATTACH\nnotes.png\n", "notes.png is not a raster image"},
      {"folder", nullptr, "IMAGEATTACH\nsub\n", "sub is not a file."},
      {"R12 drawing", "r12.dxf", "IMAGEATTACH\n", "Raster images need a drawing of R14 (AC1014) or later"},
      {"cancelled at the point", nullptr, "IMAGEATTACH\nscan.png\n^C\n", nullptr},
      {"cancelled at the scale", nullptr, "IMAGEATTACH\nscan.png\n1,1\n^C\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    workflow::writeTwoColourPng(folder / "scan.png", 4, 4);
    testsupport::writeFile(folder / "notes.png", "a text file\n");
    std::filesystem::create_directory(folder / "sub");
    std::vector<std::string> args;
    if (c.drawing) {
      std::filesystem::copy_file(testsupport::sourceDir() / "tests/fixtures" / c.drawing, folder / "in.dxf");
      args.push_back("in.dxf");
    }
    args.insert(args.end(), {"--save-as", "out.dxf"});
    const auto run = runCadhost(folder.path(), args, c.script);
    // A refused or cancelled command does not fail the run: the program still ends with 0 and
    // writes the drawing.
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    if (c.says) {
      EXPECT_NE(run.transcript.find(c.says), std::string::npos) << run.transcript;
    }
    const std::string saved = readFile(folder / "out.dxf");
    // Needed for the searches below, which an empty text would pass.
    EXPECT_FALSE(saved.empty());
    for (const char* kind : {"\nIMAGE", "IMAGEDEF", "ACAD_IMAGE_DICT"})
      EXPECT_EQ(saved.find(kind), std::string::npos) << kind;
    if (c.drawing) {
      EXPECT_EQ(saved, readFile(folder / "in.dxf"));
    }
  }
}

} // namespace
