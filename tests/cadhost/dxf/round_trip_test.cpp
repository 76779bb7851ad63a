// A drawing loaded and saved without a change comes back byte for byte.
#include "dxf_test_support.h"

using cadhost::Database;
using namespace dxftest;

namespace {

// Directory iteration has no fixed order, so the list is sorted and each run visits the fixtures
// in the same sequence. The extension is compared exactly: a file ending in .DXF is passed over.
std::vector<std::filesystem::path> fixtureFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(FIXTURES_DIR))
    if (entry.path().extension() == ".dxf") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(RoundTrip, EveryFixtureSavesByteForByte) {
  const auto files = fixtureFiles();
  // With too few files found, the loop below would pass while checking next to nothing.
  ASSERT_GE(files.size(), 6u);
  const auto folder = scratchFolder();
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    const auto loaded = Database::load(file);
    ASSERT_TRUE(loaded.drawing) << loaded.error;
    // Only the file name is kept, so two fixtures of one name in different subfolders share a
    // target. Each is compared before the next one is saved.
    const auto target = folder / file.filename();
    // save answers with an error text; an empty one means success.
    ASSERT_EQ(loaded.drawing->save(target), "");
    EXPECT_EQ(readBytes(target), readBytes(file));
    EXPECT_FALSE(loaded.drawing->modified());
  }
}

// Shapes of text that a writer of DXF may produce and that must survive as they are.
TEST(RoundTrip, UnusualLayoutsKeepTheirBytes) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The byte order mark stands in a literal of its own: joined to the rest, the 0 after \xBF would
  // be read as one more hex digit.
  const Case cases[] = {
      {"no final line end", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF"},
      {"blanks around codes and values", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n  1.50 \n 20\n2\n  0\nENDSEC\n  0\nEOF\n"},
      {"mixed line ends", "0\r\nSECTION\n2\r\nENTITIES\r\n0\nENDSEC\r\n0\nEOF\r\n"},
      {"comments before and between", "999\nmade by hand\n0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n999\nbetween\n0\nEOF\n"},
      {"bytes after EOF", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n\n\x1a garbage\n"},
      {"unknown section kept", "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nSECTION\n2\nACDSDATA\n0\nACDSRECORD\n90\n1\n0\nENDSEC\n0\nEOF\n"},
      {"byte order mark", "\xEF\xBB\xBF" "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"},
      {"empty values", "0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n\n1\n\n0\nENDSEC\n0\nEOF\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto loaded = Database::parse(c.text, "case.dxf");
    ASSERT_TRUE(loaded.drawing) << loaded.error;
    EXPECT_EQ(loaded.drawing->serialize(), c.text);
  }
}

TEST(RoundTrip, ChangedValuesUseTheFileLineEnds) {
  for (const char* name : {"r2018.dxf", "r2018_crlf.dxf"}) {
    SCOPED_TRACE(name);
    auto db = loadFixture(name);
    ASSERT_TRUE(db);
    const auto line = firstOfType(*db, "LINE");
    ASSERT_TRUE(line);
    // Neither 0.1 nor 1/3 is exact as a double, so the equality check after reading back holds
    // only if enough digits were written.
    ASSERT_TRUE(db->setField(*line, {10, cadhost::Vector3{0.1, 1.0 / 3.0, 0}}));
    const std::string text = db->serialize();
    const bool crlf = std::string_view(name).find("crlf") != std::string_view::npos;
    // Every line end of the saved file is what the file used.
    std::size_t bare = 0, pairs = 0;
    // A line feed counts as a pair when a carriage return stands right before it, else as bare:
    // "a\r\nb\n" gives one of each. The test on i keeps the first byte from looking at the one
    // before it.
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') (i > 0 && text[i - 1] == '\r' ? pairs : bare)++;
    // A CR LF file may hold no bare line feed, the other file no pair.
    EXPECT_EQ(crlf ? bare : pairs, 0u);
    // The changed point reads back exactly.
    const auto again = Database::parse(text, name);
    ASSERT_TRUE(again.drawing) << again.error;
    const auto moved = firstOfType(*again.drawing, "LINE");
    const auto start = again.drawing->field(*moved, 10);
    ASSERT_TRUE(start);
    EXPECT_EQ(std::get<cadhost::Vector3>(*start), (cadhost::Vector3{0.1, 1.0 / 3.0, 0}));
  }
}

} // namespace
