// Where a plot finds an image's file, from the name its IMAGEDEF holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include "cadhost/plot/plot_drawing.h"
#include "tests/cadhost/registry/scratch.h"

namespace cadhost {
namespace {

// A file is found under the name as given, relative to the drawing's folder, or by its last part
// beside the drawing. Backslashes separate folders too, so C:\Karten\b.tif leads to
// drawings/b.tif.
TEST(ImageFile, FoundAsGivenBesideTheDrawingOrByItsBareName) {
  scratch::Folder folder;
  const auto drawings = folder / "drawings";
  std::filesystem::create_directories(drawings / "scans");
  scratch::writeFile(drawings / "scans" / "a.png", "x");
  scratch::writeFile(drawings / "b.tif", "x");
  scratch::writeFile(folder / "c.jpg", "x");
  const auto drawing = drawings / "plan.dxf";
  const auto saved = std::filesystem::current_path();
  // This is the folder above drawings. Here c.jpg is found as given and comes back as the same
  // relative path, while scans/a.png exists only relative to the drawing.
  std::filesystem::current_path(folder.path());

  struct Case {
    std::string name;
    std::optional<std::filesystem::path> expected;
  };
  const Case cases[] = {
      {(drawings / "scans" / "a.png").string(), drawings / "scans" / "a.png"},
      {"scans/a.png", drawings / "scans" / "a.png"},
      {"C:\\Karten\\b.tif", drawings / "b.tif"},
      {"/elsewhere/b.tif", drawings / "b.tif"},
      {"c.jpg", "c.jpg"},
      {"missing.png", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(findImageFile(c.name, drawing), c.expected) << c.name;
  std::filesystem::current_path(saved);
}

} // namespace
} // namespace cadhost
