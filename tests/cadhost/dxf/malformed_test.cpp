// Malformed files are refused with the file's name, the line and what was wrong; failed saves
// leave what was there.
#include "dxf_test_support.h"

using cadhost::Database;
using namespace dxftest;

namespace {

// Feeds damaged DXF text to Database::parse and checks that it gives no drawing and an error made
// of file name, line and reason. The table rows share one loop, while CR LF line ends, an
// unreadable file and very long flat input have tests of their own. The save tests then check both
// outcomes: a failed save leaves the target and its folder as they were, a successful one replaces
// the contents. They count on a scratch folder that starts out empty.
struct Refusal {
  const char* name;
  std::string text;
  int line;
  const char* what;
};

// Some values sit just past a limit: 4294967296 is 2^32, one more than 32 bits can hold, and a
// handle of 17 hexadecimal digits is one digit longer than 64 bits allow.
const Refusal kRefusals[] = {
    {"empty file", "", 1, "ends without 0 EOF"},
    {"truncated inside a tag", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10", 7, "ends inside a tag"},
    {"truncated inside a section", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1.0\n", 9, "ends inside section ENTITIES"},
    {"group code not a number", "0\nSECTION\n2\nENTITIES\nxx\nLINE\n0\nENDSEC\n0\nEOF\n", 5, "group code is not a number: \"xx\""},
    {"group code out of range", "0\nSECTION\n2\nENTITIES\n5000\nLINE\n0\nENDSEC\n0\nEOF\n", 5, "no such group code: 5000"},
    {"real of wrong type", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nabc\n0\nENDSEC\n0\nEOF\n", 8, "value of group code 10 is not a number: \"abc\""},
    {"real not finite", "0\nSECTION\n2\nENTITIES\n0\nLINE\n40\nnan\n0\nENDSEC\n0\nEOF\n", 8, "group code 40 is not a number"},
    {"integer of wrong type", "0\nSECTION\n2\nENTITIES\n0\nLINE\n70\n1.5\n0\nENDSEC\n0\nEOF\n", 8, "value of group code 70 is not an integer"},
    {"16-bit integer too large", "0\nSECTION\n2\nENTITIES\n0\nLINE\n62\n70000\n0\nENDSEC\n0\nEOF\n", 8, "group code 62 is not an integer"},
    {"handle not hexadecimal", "0\nSECTION\n2\nENTITIES\n0\nLINE\n330\nXYZ\n0\nENDSEC\n0\nEOF\n", 8, "group code 330 is not a handle"},
    {"handle of 17 digits", "0\nSECTION\n2\nENTITIES\n0\nLINE\n330\n12345678901234567\n0\nENDSEC\n0\nEOF\n", 8, "group code 330 is not a handle"},
    {"boolean out of range", "0\nSECTION\n2\nENTITIES\n0\nLINE\n290\n40000\n0\nENDSEC\n0\nEOF\n", 8, "group code 290 is not an integer"},
    {"32-bit integer too large", "0\nSECTION\n2\nENTITIES\n0\nLINE\n90\n4294967296\n0\nENDSEC\n0\nEOF\n", 8, "group code 90 is not an integer"},
    {"real of a sign alone", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n-\n0\nENDSEC\n0\nEOF\n", 8, "group code 10 is not a number"},
    {"real of a point alone", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n.\n0\nENDSEC\n0\nEOF\n", 8, "group code 10 is not a number"},
    {"missing EOF", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n", 7, "ends without 0 EOF"},
    {"EOF inside a section", "0\nSECTION\n2\nENTITIES\n0\nEOF\n", 5, "0 EOF inside section ENTITIES"},
    {"sections out of order",
     "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n", 7, "section HEADER comes after ENTITIES"},
    {"section twice", "0\nSECTION\n2\nTABLES\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nENDSEC\n0\nEOF\n", 7, "section TABLES appears twice"},
    {"section without ENDSEC", "0\nSECTION\n2\nTABLES\n0\nSECTION\n2\nBLOCKS\n0\nENDSEC\n0\nEOF\n", 5, "SECTION inside section TABLES"},
    {"section without name", "0\nSECTION\n0\nENDSEC\n0\nEOF\n", 1, "SECTION without its name"},
    {"ENDSEC without SECTION", "0\nENDSEC\n0\nEOF\n", 1, "ENDSEC without SECTION"},
    {"entity outside sections", "0\nLINE\n8\n0\n0\nEOF\n", 1, "expected 0 SECTION or 0 EOF, found 0 LINE"},
    {"tag before the first record", "8\n0\n0\nEOF\n", 1, "expected 0 SECTION"},
    {"block inside a block",
     "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n0\nBLOCK\n2\nB\n0\nENDBLK\n0\nENDSEC\n0\nEOF\n", 9, "BLOCK inside a block"},
    {"block never closed", "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n0\nENDSEC\n0\nEOF\n", 9, "ENDSEC inside a block"},
    {"record inside the header", "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nLINE\n0\nENDSEC\n0\nEOF\n", 9, "inside the HEADER"},
};

TEST(Malformed, RefusedWithFileLineAndReason) {
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(r.name);
    const auto result = Database::parse(r.text, "bad.dxf");
    EXPECT_FALSE(result.drawing);
    const std::string prefix = "bad.dxf, line " + std::to_string(r.line) + ": ";
    EXPECT_EQ(result.error.substr(0, prefix.size()), prefix) << result.error;
    EXPECT_NE(result.error.find(r.what), std::string::npos) << result.error;
  }
}

TEST(Malformed, CarriageReturnLinesCountTheSame) {
  const auto result = Database::parse("0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLINE\r\n10\r\nabc\r\n", "bad.dxf");
  // The whole message is compared: CR LF has to count as one line end, and the quoted value must
  // not carry the CR.
  EXPECT_EQ(result.error, "bad.dxf, line 8: value of group code 10 is not a number: \"abc\"");
}

TEST(Malformed, FileThatCannotBeReadIsNamed) {
  const auto folder = scratchFolder();
  const auto missing = Database::load(folder / "missing.dxf");
  EXPECT_FALSE(missing.drawing);
  // rfind with position 0 matches only at the start, so this pins the path and leaves the wording
  // of the reason open.
  EXPECT_EQ(missing.error.rfind((folder / "missing.dxf").string() + ": ", 0), 0u) << missing.error;
}

TEST(Malformed, HugeValuesAndDeepNestingDoNotCrash) {
  // A long run of unclosed groups and sub-entities is flat data, not recursion.
  std::string text = "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n66\n1\n";
  for (int i = 0; i < 20000; ++i) text += "102\n{ACAD_REACTORS\n";
  for (int i = 0; i < 20000; ++i) text += "0\nVERTEX\n10\n1\n20\n2\n";
  text += "0\nSEQEND\n0\nENDSEC\n0\nEOF\n";
  const auto result = Database::parse(text, "deep.dxf");
  ASSERT_TRUE(result.drawing) << result.error;
  EXPECT_EQ(result.drawing->entities().size(), 1u); // the vertices are part of their polyline
  // Byte equality shows that the unclosed groups and all the vertices are kept, in their order,
  // and not merely survived.
  EXPECT_EQ(result.drawing->serialize(), text);
  // A group code line far too long is refused before it is used.
  const auto longCode = Database::parse("0\nSECTION\n" + std::string(300, ' ') + "2\nX\n", "long.dxf");
  // The line is 301 characters long, 300 of them blanks before the 2, so padding counts towards
  // the length.
  EXPECT_EQ(longCode.error, "long.dxf, line 3: group code line is too long");
}

TEST(FailedSave, SaysSoAndLeavesTheOldFileWhole) {
  const auto folder = scratchFolder();
  auto db = loadFixture("r12.dxf");
  ASSERT_TRUE(db);
  // A folder that does not exist.
  const auto nowhere = folder / "no-such-folder" / "out.dxf";
  const std::string error = db->save(nowhere);
  EXPECT_EQ(error.rfind(nowhere.string() + ": cannot be saved: ", 0), 0u) << error;
  EXPECT_FALSE(std::filesystem::exists(nowhere));
  // A target that cannot be replaced (a folder with something in it): what is there stays.
  const auto blocked = folder / "blocked.dxf";
  std::filesystem::create_directories(blocked);
  writeBytes(blocked / "keep.txt", "kept");
  EXPECT_NE(db->save(blocked), "");
  EXPECT_EQ(readBytes(blocked / "keep.txt"), "kept");
  // No temporary file is left behind.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++entries;
  // The one entry is blocked.dxf itself. The iterator does not descend, so keep.txt is not
  // counted, and a leftover from either failed save would raise the number.
  EXPECT_EQ(entries, 1u);
}

TEST(FailedSave, SuccessfulSaveReplacesTheFile) {
  const auto folder = scratchFolder();
  auto db = loadFixture("r12.dxf");
  ASSERT_TRUE(db);
  const auto target = folder / "out.dxf";
  writeBytes(target, "old contents");
  namespace fs = std::filesystem;
  // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so the check at
  // the end can tell kept permissions from default ones.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(db->save(target), "");
  EXPECT_EQ(readBytes(target), readBytes(fixture("r12.dxf")));
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

} // namespace
