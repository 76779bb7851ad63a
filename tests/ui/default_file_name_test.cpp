/*
 * Pins down how a drawing's image name turns into a proposed file name, and which world-file
 * extension goes with a raster. The naming tests pass a Latin-1 name, the drawing's folder and an
 * extension, and compare the UTF-8 result. One of them first creates real files, since lost
 * characters are recovered from what the folder holds. The extension tests work on names alone.
 */
#include "ui/default_file_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

TEST(DefaultFileName, ProposesBesideTheImageAsTheFileSystemNamesIt) {
  struct Case {
    const char* name;
    std::string imageFileName; // Latin-1
    const char* extension;
    std::string expected;      // UTF-8
  };
  // Must end in a slash, as the expected names are joined to it directly: "D:blatt.png" gives
  // "/home/karten/projekt/blatt.pgw".
  const std::string folder = "/home/karten/projekt/";
  // A hex escape takes in every hex digit after it, so "\xDC" "bersicht" is split to keep "be" out
  // of the escape. Byte \x80 is expected as the euro sign, while \x81, which has no character, is
  // dropped.
  const Case cases[] = {
      {"absolute path", "/data/scans/blatt12.tif", ".tfw", "/data/scans/blatt12.tfw"},
      {"report", "/data/scans/blatt12.tif", ".rep", "/data/scans/blatt12.rep"},
      {"relative name beside the drawing", "scans/blatt12.tif", ".tfw", folder + "scans/blatt12.tfw"},
      {"windows path: its last part beside the drawing", "C:\\Karten\\blatt12.tif", ".tfw", folder + "blatt12.tfw"},
      {"windows path with a drive only", "D:blatt.png", ".pgw", folder + "blatt.pgw"},
      {"last dot only", "/data/karte.neu.tif", ".tfw", "/data/karte.neu.tfw"},
      {"no dot: the name unchanged", "Nicht verf\xFC" "gbar", ".tfw", folder + "Nicht verfügbar"},
      {"a dot only in a folder name", "/data/alt.v2/blatt", ".tfw", "/data/alt.v2/blatt"},
      {"a dot only in a windows folder name", "C:\\alt.v2\\blatt", ".tfw", folder + "blatt"},
      {"no image picked", "", ".tfw", ""},
      {"trailing dot", "/d/blatt.", ".rep", "/d/blatt.rep"},
      {"Latin-1 name", "/d/Pl\xE4ne/\xDC" "bersicht.tif", ".tfw", "/d/Pläne/Übersicht.tfw"},
      {"a drawing's escapes", "/d/\\U+0141\xF3" "d\\u+017a.tif", ".tfw", "/d/Łódź.tfw"},
      {"a windows path with escapes", "C:\\Karten\\\\U+0141odz.tif", ".tfw", folder + "Łodz.tfw"},
      // Nothing derived from the image's name may drive the terminal that shows it.
      {"escape sequences and BEL dropped", "/d/\x1B]0;pwn\x07\x1B[2Jblatt.tif", ".tfw", "/d/]0;pwn[2Jblatt.tfw"},
      {"C1 control from an undefined code-page byte dropped", "/d/bl\x81" "att.tif", ".rep", "/d/blatt.rep"},
      {"C1 control and bidi overrides from escapes dropped", "/d/\\U+009Bbl\\U+202Eatt\\U+2066.tif", ".tfw",
       "/d/blatt.tfw"},
      {"letters near the controls kept", "/d/\\U+0141\x80\\U+2069\\U+203A.tif", ".tfw", "/d/Ł€›.tfw"},
      {"name of 600 characters kept whole", "/" + std::string(600, 'k') + "/b.tif", ".tfw",
       "/" + std::string(600, 'k') + "/b.tfw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(defaultFileName(c.imageFileName, folder, c.extension), c.expected);
  }
  EXPECT_EQ(defaultFileName("blatt.tif", "", ".tfw"), "blatt.tfw"); // no drawing folder known
}

TEST(DefaultFileName, ANameThatLostCharactersIsFoundByItsRealName) {
  // The process id keeps test runs at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tarvelin-names-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (const char* name : {"Łódź.tif", "карта.png", "карти.png", "плaн.png"}) std::ofstream(folder / name) << "x";
  const std::string at = folder.string() + "/";
  // Latin-1 lacks Ł, ź and Cyrillic: the definition's name arrives with "?" in their place.
  EXPECT_EQ(defaultFileName("?\xF3" "d?.tif", at, ".tfw"), at + "Łódź.tfw");
  EXPECT_EQ(defaultFileName("??a?.png", at, ".pgw"), at + "плaн.pgw");
  // Two files read "?????.png": neither is guessed.
  EXPECT_EQ(defaultFileName("?????.png", at, ".pgw"), at + "?????.pgw");
  // With no folder to search, the question marks stay and only the extension changes.
  EXPECT_EQ(defaultFileName("/no/such/folder/??.tif", at, ".tfw"), "/no/such/folder/??.tfw");
  std::filesystem::remove_all(folder);
}

TEST(WorldFileExtension, FollowsTheRasterType) {
  struct Case {
    const char* image;
    const char* expected;
  };
  // Upper case needs the whole extension in capitals: "A.TIF" gives ".TFW", but "a.Png" gives
  // ".pgw". A dot in a folder name is no extension, so "/k.png/blatt" falls back to ".wld".
  const Case cases[] = {
      {"a.tif", ".tfw"},  {"a.tiff", ".tfw"}, {"a.png", ".pgw"},  {"a.jpg", ".jgw"},
      {"a.jpeg", ".jgw"}, {"a.bmp", ".bpw"},  {"a.gif", ".gfw"},  {"a.jp2", ".wld"},
      {"a", ".wld"},      {"A.TIF", ".TFW"},  {"a.Png", ".pgw"},  {"C:\\k.v\\blatt", ".wld"},
      {"/k.png/blatt", ".wld"},
  };
  for (const Case& c : cases) EXPECT_EQ(worldFileExtension(c.image), c.expected) << c.image;
}

TEST(WorldFileExtensions, TheRastersOwnThenWldAndTfwThenTheRest) {
  struct Case {
    const char* image;
    std::vector<std::string> expected;
  };
  // Order counts in the comparison. An extension moved to the front is not listed again: ".tfw"
  // leads for "plan.tif" and is then left out after ".wld".
  const Case cases[] = {
      {"plan.png", {".pgw", ".wld", ".tfw", ".jgw", ".bpw", ".gfw"}},
      {"plan.tif", {".tfw", ".wld", ".pgw", ".jgw", ".bpw", ".gfw"}},
      {"plan.jp2", {".wld", ".tfw", ".pgw", ".jgw", ".bpw", ".gfw"}},
      {"PLAN.JPG", {".JGW", ".WLD", ".TFW", ".PGW", ".BPW", ".GFW"}},
  };
  for (const Case& c : cases) EXPECT_EQ(worldFileExtensions(c.image), c.expected) << c.image;
}

} // namespace
