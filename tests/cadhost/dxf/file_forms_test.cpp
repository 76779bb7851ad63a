// DXF as other programs write it: binary files, code pages, writers' quirks, files that are no
// DXF at all, and drawings of very many sections.
#include "dxf_test_support.h"

#include "cadhost/db/database_impl.h"
#include "cadhost/dxf/numbers.h"

#include <ostream>
#include <string>

using cadhost::Database;
using cadhost::Field;
using namespace dxftest;

namespace {

// A missing field and a field that is not a string both give an empty text, so a comparison with a
// non-empty text fails in either case instead of throwing.
std::string textOf(const Database& db, const cadhost::EntityName& name, int code = 1) {
  const auto value = db.field(name, code);
  return value && std::holds_alternative<std::string>(*value) ? std::get<std::string>(*value) : "";
}

// The counterpart of firstOfType for records outside the entities, such as IMAGEDEF.
std::optional<cadhost::EntityName> firstObject(const Database& db, std::string_view type) {
  for (const auto& name : db.objects())
    if (db.type(name) == type) return name;
  return std::nullopt;
}

// Two records hold the same tags: codes equal, reals equal as numbers, other values as text.
void expectSameTags(const Database& a, const cadhost::EntityName& x, const Database& b, const cadhost::EntityName& y) {
  const auto left = a.tags(x), right = b.tags(y);
  // The loop indexes both sides with one counter, so unequal lengths have to end the comparison
  // first.
  ASSERT_EQ(left.size(), right.size()) << a.type(x);
  for (std::size_t i = 0; i < left.size(); ++i) {
    SCOPED_TRACE(std::string(a.type(x)) + " tag " + std::to_string(i));
    ASSERT_EQ(left[i].code, right[i].code);
    // A code without a known value type is compared as text.
    const auto type = cadhost::valueTypeOf(left[i].code).value_or(cadhost::ValueType::text);
    // Spelling may differ between the two forms without a difference in value: 1 and 1.0 are the
    // same real, and A5 and a5 the same binary byte. Hence the separate comparisons.
    if (type == cadhost::ValueType::real)
      EXPECT_EQ(cadhost::parseReal(left[i].value()), cadhost::parseReal(right[i].value()));
    else if (type == cadhost::ValueType::binary)
      EXPECT_TRUE(cadhost::equalsNoCase(cadhost::trimBlanks(left[i].value()), cadhost::trimBlanks(right[i].value())));
    else
      EXPECT_EQ(cadhost::trimBlanks(left[i].value()), cadhost::trimBlanks(right[i].value()));
  }
}

TEST(BinaryDxf, HoldsWhatTheSameDrawingAsTextHolds) {
  for (const char* version : {"r12", "r2000", "r2018"}) {
    SCOPED_TRACE(version);
    auto binary = loadFixture(std::string("dxf/binary_") + version + ".dxf");
    auto text = loadFixture(std::string("dxf/binary_") + version + "_as_text.dxf");
    ASSERT_TRUE(binary && text);
    EXPECT_EQ(binary->version(), text->version());
    const auto a = binary->entities(), b = text->entities();
    ASSERT_EQ(a.size(), b.size());
    // Without a minimum, two drawings that both came out empty would pass. The objects below have
    // none, since R12 has no OBJECTS section.
    ASSERT_GE(a.size(), 6u);
    for (std::size_t i = 0; i < a.size(); ++i) expectSameTags(*binary, a[i], *text, b[i]);
    const auto objectsA = binary->objects(), objectsB = text->objects();
    ASSERT_EQ(objectsA.size(), objectsB.size());
    // A DICTIONARYVAR holds the time of the save, which differs between the two.
    for (std::size_t i = 0; i < objectsA.size(); ++i)
      if (binary->type(objectsA[i]) != "DICTIONARYVAR") expectSameTags(*binary, objectsA[i], *text, objectsB[i]);
    // Comparing the pair alone would not notice both being misread in the same way, so one text is
    // held against its known content.
    EXPECT_EQ(textOf(*binary, *firstOfType(*binary, "TEXT")), "Grüße 1:500");
  }
}

TEST(BinaryDxf, ChangedDrawingIsWrittenAsBinary) {
  for (const char* version : {"r12", "r2018"}) {
    SCOPED_TRACE(version);
    auto db = loadFixture(std::string("dxf/binary_") + version + ".dxf");
    ASSERT_TRUE(db);
    const auto line = firstOfType(*db, "LINE");
    // Neither 0.1 nor one third is exact in binary, so the equality after reloading shows that the
    // doubles were written without rounding.
    ASSERT_TRUE(db->setField(*line, {10, cadhost::Vector3{0.1, 1.0 / 3.0, -2}}));
    ASSERT_TRUE(db->setField(*firstOfType(*db, "TEXT"), {1, std::string("Maß 1:250")}));
    const std::string saved = db->serialize();
    // The sentinel has 22 bytes: 18 characters, CR, LF, 1A and a zero. The length is given because
    // a plain literal would end before that zero. Searching backwards from position 0 tests only
    // the start of the file.
    EXPECT_EQ(saved.rfind(std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), 0), 0u);
    const auto again = Database::parse(saved, "again.dxf");
    ASSERT_TRUE(again.drawing) << again.error;
    EXPECT_EQ(again.drawing->field(*firstOfType(*again.drawing, "LINE"), 10),
              cadhost::FieldValue(cadhost::Vector3{0.1, 1.0 / 3.0, -2}));
    EXPECT_EQ(textOf(*again.drawing, *firstOfType(*again.drawing, "TEXT")), "Maß 1:250");
  }
  // Binary data longer than one chunk holds goes out as several chunks of the same code.
  auto db = loadFixture("dxf/binary_r2018.dxf");
  const auto line = firstOfType(*db, "LINE");
  std::string hex;
  // Hexadecimal text takes two digits for each byte, so this makes 600 characters for 300 bytes.
  for (int i = 0; i < 300; ++i) hex += "A5";
  ASSERT_TRUE(db->setField(*line, {310, hex}));
  const auto again = Database::parse(db->serialize(), "again.dxf");
  ASSERT_TRUE(again.drawing) << again.error;
  std::string joined;
  std::vector<std::size_t> sizes;
  for (const cadhost::Tag& t : again.drawing->tags(*firstOfType(*again.drawing, "LINE")))
    if (t.code == 310) {
      // Chunks are joined in tag order, which must restore the value, while their sizes are
      // counted in bytes.
      joined += t.value();
      sizes.push_back(t.value().size() / 2);
    }
  EXPECT_EQ(joined, hex);
  // A chunk holds at most 127 bytes here: 300 splits into 127, 127 and a rest of 46.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{127, 127, 46}));
}

TEST(BinaryDxf, DamagedFilesAreRefusedAtTheirByte) {
  const std::string file = readBytes(fixture("dxf/binary_r2018.dxf"));
  struct Case {
    const char* name;
    std::string bytes;
    const char* what;
  };
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes inside the pieces. Group codes are two bytes with the low
  // one first, so 0a 00 is 10. The eight bytes after it are a double, also low byte first, whose
  // exponent bits are all set and whose fraction is zero.
  const std::string notFinite = "AutoCAD Binary DXF\r\n\x1a\0"s + "\0\0SECTION\0"s + "\x02\0ENTITIES\0"s + "\0\0LINE\0"s +
                                "\x0a\0"s + "\0\0\0\0\0\0\xf0\x7f"s; // 10: +infinity
  // The last value, EOF with its closing zero, takes four bytes; removing them leaves a group code
  // without a value. The cut near the middle falls in whatever value the fixture has there, so
  // that case expects no particular reason.
  const Case cases[] = {
      {"cut inside a value", file.substr(0, file.size() / 2 + 3), "byte "},
      {"cut after a group code", file.substr(0, file.size() - 4), "ends inside a tag"},
      {"infinite real", notFinite, "value of group code 10 is not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = Database::parse(c.bytes, "bad.dxf");
    EXPECT_FALSE(result.drawing);
    // The message has to begin with the file name and the byte position; the reason may follow
    // anywhere after it.
    EXPECT_EQ(result.error.rfind("bad.dxf, byte ", 0), 0u) << result.error;
    EXPECT_NE(result.error.find(c.what), std::string::npos) << result.error;
  }
}

// One row serves both the reading and the writing test. The code page is spelled as the header
// variable holds it, and its lower-case form selects the fixture. Both texts are UTF-8, as the
// database hands them out.
struct CodePageCase {
  const char* codePage;
  const char* text;
  const char* imageFile;
};

// The texts that make_dxf_fixtures.py wrote in each code page.
const CodePageCase kCodePages[] = {
    {"ANSI_1251", "Привет мир", "скан.tif"},
    {"ANSI_1253", "Γειά σου κόσμε", "χάρτης.tif"},
    {"ANSI_1250", "Příliš žluťoučký kůň", "plán.tif"},
    {"ANSI_1254", "Günaydın şehir", "harita.tif"},
    {"ANSI_1255", "שלום עולם", "map.tif"},
    {"ANSI_1256", "مرحبا بالعالم", "map.tif"},
    {"ANSI_1257", "Ąžuolas ėglė", "žemėlapis.tif"},
    {"ANSI_1258", "Xin chào", "map.tif"},
    {"ANSI_874", "สวัสดีชาวโลก", "map.tif"},
    {"ANSI_932", "表示ソ地図", "地図.tif"},
    {"ANSI_936", "你好世界", "地图.tif"},
    {"ANSI_949", "안녕하세요 세계", "지도.tif"},
    {"ANSI_950", "你好世界 臺灣", "地圖.tif"},
    {"DOS866", "Привет ДОС", "скан.tif"},
    {"DOS437", "Größe ½ ░", "map.tif"},
    {"DOS850", "Größe Æ", "map.tif"},
    {"MACINTOSH", "Grüße ∞ π", "map.tif"},
};

std::string fixtureOf(const CodePageCase& c) {
  std::string name = c.codePage;
  // ANSI_1251 leads to dxf/codepage_ansi_1251.dxf. The cast is needed because tolower is undefined
  // for negative values other than EOF.
  for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return "dxf/codepage_" + name + ".dxf";
}

TEST(CodePageFiles, TextsAreReadInTheFileCodePage) {
  for (const CodePageCase& c : kCodePages) {
    SCOPED_TRACE(c.codePage);
    auto db = loadFixture(fixtureOf(c));
    ASSERT_TRUE(db);
    EXPECT_EQ(db->textVariable("$DWGCODEPAGE"), c.codePage);
    // Double-byte pages are the hard cases: in ANSI_932 the second byte of 表 and of ソ is 5C, the
    // backslash, so a reader that looks at single bytes could take it for the start of an escape.
    EXPECT_EQ(textOf(*db, *firstOfType(*db, "TEXT")), c.text);
    const auto imageDef = firstObject(*db, "IMAGEDEF");
    ASSERT_TRUE(imageDef);
    // The image's file name is group code 1 of its definition, so texts outside the entities go
    // through the same decoding.
    EXPECT_EQ(textOf(*db, *imageDef), c.imageFile);
  }
}

// A changed text is written in the code page, byte for byte as the file's own writer wrote the
// same characters; a character that the code page lacks becomes \U+XXXX.
TEST(CodePageFiles, ChangedTextsAreWrittenInTheCodePage) {
  for (const CodePageCase& c : kCodePages) {
    SCOPED_TRACE(c.codePage);
    auto db = loadFixture(fixtureOf(c));
    ASSERT_TRUE(db);
    const auto text = firstOfType(*db, "TEXT");
    // Tags give the bytes as the file has them, unlike field, which gives UTF-8. The vector is
    // kept in a variable because the iterator found next points into it.
    const auto tags = db->tags(*text);
    const auto original = std::find_if(tags.begin(), tags.end(), [](const cadhost::Tag& t) { return t.code == 1; });
    ASSERT_NE(original, tags.end());
    // A copy of its own, so that the expected bytes do not depend on what setField does to the
    // record.
    const std::string originalBytes(original->value());
    // No code page of DXF has the Kannada letter.
    ASSERT_TRUE(db->setField(*text, {1, std::string(c.text) + " ಅ"}));
    const auto changed = db->tags(*text);
    const auto now = std::find_if(changed.begin(), changed.end(), [](const cadhost::Tag& t) { return t.code == 1; });
    // The old characters must be encoded to the very bytes that were read, and only the added
    // letter becomes an escape.
    EXPECT_EQ(now->value(), originalBytes + " \\U+0C85");
    const auto again = Database::parse(db->serialize(), "again.dxf");
    ASSERT_TRUE(again.drawing) << again.error;
    // Reading the saved drawing turns the escape back into the letter, so nothing is lost by the
    // detour.
    EXPECT_EQ(textOf(*again.drawing, *firstOfType(*again.drawing, "TEXT")), std::string(c.text) + " ಅ");
  }
}

TEST(FileQuirks, AcceptedKeptAndSaidOnOneLine) {
  struct Case {
    const char* fixture;
    const char* notice; // "" where nothing is unusual
  };
  const Case cases[] = {
      {"dxf/quirk_eof_ctrl_z.dxf", ""}, // the ^Z after the last line end is kept like any trailer
      {"dxf/quirk_eof_ctrl_z_same_line.dxf", "0 EOF reads \"EOF\\x1A\""},
      {"dxf/quirk_eof_lower_case.dxf", "0 EOF reads \"eof\""},
      {"dxf/quirk_cr_only.dxf", "lines end with CR alone"},
      {"dxf/quirk_name_in_340.dxf", "holds a name where a handle belongs"},
      {"r2018.dxf", ""},
      {"dxf/binary_r2018.dxf", ""},
      {"dxf/codepage_ansi_1251.dxf", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const auto loaded = Database::load(fixture(c.fixture));
    // A quirk is reported beside a loaded drawing and does not lead to a refusal.
    ASSERT_TRUE(loaded.drawing) << loaded.error;
    if (*c.notice == 0) {
      EXPECT_EQ(loaded.notice, "");
    } else {
      // The notice opens with the full path and a fixed phrase. What was unusual is then searched
      // for anywhere after it.
      EXPECT_EQ(loaded.notice.rfind(fixture(c.fixture).string() + ": unusual, kept as it is: ", 0), 0u) << loaded.notice;
      EXPECT_NE(loaded.notice.find(c.notice), std::string::npos) << loaded.notice;
      EXPECT_EQ(loaded.notice.find('\n'), std::string::npos);
    }
  }
  // A code page that DXF does not name: its texts are read as Windows-1252, and that is said.
  const auto unknown = Database::parse(
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_9999\n0\nENDSEC\n0\nEOF\n", "odd.dxf");
  ASSERT_TRUE(unknown.drawing) << unknown.error;
  // Compared as a whole, so a second remark about this small file would fail the test.
  EXPECT_EQ(unknown.notice, "odd.dxf: unusual, kept as it is: code page \"ANSI_9999\" unknown: texts read as ANSI_1252");
  // A changed drawing with CR line ends keeps them.
  auto db = loadFixture("dxf/quirk_cr_only.dxf");
  ASSERT_TRUE(db->setField(*firstOfType(*db, "LINE"), {10, cadhost::Vector3{2, 3, 0}}));
  const std::string text = db->serialize();
  // Not one line feed in the whole text means that the changed lines also end with CR alone.
  EXPECT_EQ(text.find('\n'), std::string::npos);
  const auto again = Database::parse(text, "again.dxf");
  ASSERT_TRUE(again.drawing) << again.error;
  EXPECT_EQ(again.drawing->field(*firstOfType(*again.drawing, "LINE"), 10), cadhost::FieldValue(cadhost::Vector3{2, 3, 0}));
}

TEST(FileKinds, OtherFilesSayWhatTheyAre) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* what;
  };
  // Signatures with zero bytes are built with an explicit length, since a plain literal would stop
  // at the first zero. The short sentinel has only the first 20 of its 22 bytes.
  const Case cases[] = {
      {"DWG", std::string("AC1032\0\0\0\0\0\x01\x02", 13), "a DWG drawing (AC1032, AutoCAD 2018)"},
      {"old DWG", std::string("AC1015\0\0\x03", 9), "a DWG drawing (AC1015, AutoCAD 2000)"},
      {"PDF", "%PDF-1.7\n%\xE2\xE3\n1 0 obj\n", "a PDF document"},
      {"PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "a PNG image"},
      {"ZIP", std::string("PK\x03\x04\x14\0\0\0", 8), "a ZIP archive"},
      {"UTF-16", std::string("\xFF\xFE\x30\0\x0a\0", 6), "UTF-16 text"},
      {"short sentinel", std::string("AutoCAD Binary DXF\r\n", 20), "a binary DXF file with a damaged sentinel"},
      {"other binary", std::string("\x01\x02\x03\0\x05\x06rest", 10), "a binary file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = Database::parse(c.bytes, "plan.dxf");
    EXPECT_FALSE(result.drawing);
    // The message is compared in full: file name, fixed phrase and kind.
    EXPECT_EQ(result.error, std::string("plan.dxf: cannot be read as DXF: it is ") + c.what);
  }
}

// A drawing whose texts hold control characters is DXF text however many copies an edit adds: the
// saved file opens again.
TEST(FileKinds, DrawingWithControlCharactersOpensAgainAfterCopies) {
  // The 20 control characters are about 4 percent of this text's 495 bytes. Each copy adds 20 more
  // in a short record, while the 400 dashes of the comment stay the same, so the share grows with
  // every copy.
  const std::string text = "999\n" + std::string(400, '-') +
                           "\n0\nSECTION\n2\nENTITIES\n0\nTEXT\n5\n20\n8\n0\n10\n0\n20\n0\n40\n1\n1\n" +
                           std::string(20, '\x1a') + "\n0\nENDSEC\n0\nEOF\n";
  const auto folder = scratchFolder();
  writeBytes(folder / "plan.dxf", text);
  auto loaded = Database::load(folder / "plan.dxf");
  ASSERT_TRUE(loaded.drawing) << loaded.error;
  const auto original = firstOfType(*loaded.drawing, "TEXT");
  ASSERT_TRUE(original);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(loaded.drawing->copy(*original));
  // Save returns the error text, empty on success. It writes over the file that the drawing was
  // loaded from.
  ASSERT_EQ(loaded.drawing->save(folder / "plan.dxf"), "");
  const auto again = Database::load(folder / "plan.dxf");
  ASSERT_TRUE(again.drawing) << again.error;
  // The original and its four copies.
  EXPECT_EQ(again.drawing->entities().size(), 5u);
}

// Nothing of a crafted file reaches the terminal as a control character.
TEST(FileKinds, ControlCharactersOfTheFileAreEscapedInMessages) {
  const std::string title = "\x1b]0;OWNED\x07\x1b[2J"; // a new window title, then a cleared screen
  // The same bytes stand in turn as a coordinate, as a group code, as a record outside any
  // section, as a record inside the header and as a section name, so different refusals have to
  // quote them.
  const std::string cases[] = {
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n" + title + "\n0\nENDSEC\n0\nEOF\n",
      "0\nSECTION\n2\nENTITIES\n" + title + "\nLINE\n0\nENDSEC\n0\nEOF\n",
      "0\n" + title + "\n0\nEOF\n",
      "0\nSECTION\n2\nHEADER\n0\n" + title + "\n0\nENDSEC\n0\nEOF\n",
      "0\nSECTION\n2\n" + title + "\n0\nLINE\n",
  };
  for (const std::string& text : cases) {
    const auto result = Database::parse(text, "bad.dxf");
    ASSERT_FALSE(result.drawing);
    // The escapes are still readable in the message: byte 1B appears as the four characters \x1B,
    // with upper-case digits.
    EXPECT_NE(result.error.find("\\x1B]0;OWNED\\x07\\x1B[2J"), std::string::npos) << result.error;
    // Line feeds count as control characters too, so the message is a single line. Without the
    // cast, bytes from 80 up could be negative and would wrongly count as below 20 hexadecimal.
    EXPECT_TRUE(std::none_of(result.error.begin(), result.error.end(),
                             [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }))
        << result.error;
  }
}

// Every check over the sections is linear: a million of them load (the test's time limit would
// stop a check that compares each section with all earlier ones), and a repeated name at the end
// is still found. Each case reads the million on its own.
struct SectionsCase {
  const char* name;
  const char* last;  // the sections' end: after the million, before EOF
  const char* error; // the refusal, or null when the drawing loads and writes itself back
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// the struct. Without it, a failure would print the parameter as raw bytes.
void PrintTo(const SectionsCase& c, std::ostream* out) { *out << c.name; }

class ManySections : public testing::TestWithParam<SectionsCase> {};

TEST_P(ManySections, AMillionSectionsLoadAndDuplicatesAreFound) {
  const SectionsCase& c = GetParam();
  constexpr int kSections = 1000000;
  std::string text = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n";
  // The longest section, S999999, takes 29 bytes, so 32 for each leaves room for the header and
  // the end, and the text grows without being moved.
  text.reserve(std::size_t{kSections} * 32);
  for (int i = 0; i < kSections; ++i) text += "0\nSECTION\n2\nS" + std::to_string(i) + "\n0\nENDSEC\n";
  text += std::string(c.last) + "0\nEOF\n";
  const auto loaded = Database::parse(text, "many.dxf");
  if (c.error == nullptr) {
    ASSERT_TRUE(loaded.drawing) << loaded.error;
    // Equal to the last byte, so the order of the sections and the empty ones among them survive
    // as well.
    EXPECT_EQ(loaded.drawing->serialize(), text);
  } else {
    EXPECT_FALSE(loaded.drawing);
    EXPECT_NE(loaded.error.find(c.error), std::string::npos) << loaded.error;
  }
}

// Sections run from S0 to S999999, so the extra S17 repeats one almost a million sections earlier,
// which a comparison of neighbours would miss. The lambda turns each case's name into part of the
// test name, so these names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(EachEnd, ManySections,
                         testing::Values(SectionsCase{"AllDifferent", "", nullptr},
                                         SectionsCase{"OneRepeatedAtTheEnd", "0\nSECTION\n2\nS17\n0\nENDSEC\n",
                                                      "section S17 appears twice"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EmptyDrawing, IsTheDxfFileBesideTheCode) {
  // The path climbs two folders from the fixtures into the source tree. The empty drawing that the
  // code creates and this file must match byte for byte, so a change to one needs the same change
  // in the other.
  const auto file = std::filesystem::path(FIXTURES_DIR) / ".." / ".." / "cadhost" / "db" / "empty_drawing.dxf";
  EXPECT_EQ(Database::createEmpty()->serialize(), readBytes(file));
}

} // namespace
