// Strings between the file's encoding, UTF-8 inside cadhost and Windows Latin-1 for the module.
#include "dxf_test_support.h"

#include "cadhost/io/code_page.h"
#include "host/arx.h"

using cadhost::Database;
using namespace dxftest;

namespace {

TEST(CodePage, FileTextIntoUtf8AndBack) {
  struct Case {
    const char* name;
    std::string file;
    bool unicode;
    std::string utf8;
  };
  const Case cases[] = {
      {"Windows Latin-1 letters", "Gr\xFC\xDF" "e", false, "Grüße"},
      {"Windows-1252 euro sign", "\x80", false, "€"},
      {"escape outside the code page", "\\U+03A9", false, "Ω"},
      {"lower-case escape", "\\U+03a9\\U+2248", false, "Ω≈"},
      {"UTF-8 file", "Stra\xC3\x9F" "e \xE6\x9D\xB1", true, "Straße 東"},
      {"escape in a UTF-8 file", "\\U+00C4", true, "Ä"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cadhost::fileTextToUtf8(c.file, c.unicode), c.utf8);
  }
  // Written back: characters of the code page as bytes, the rest as escapes.
  EXPECT_EQ(cadhost::utf8ToFileText("Grüße € Ω", false), "Gr\xFC\xDF" "e \x80 \\U+03A9");
  EXPECT_EQ(cadhost::utf8ToFileText("Ω", true), "Ω");
  // Broken input loses nothing: an escape that is none, a stray byte in a UTF-8 file.
  EXPECT_EQ(cadhost::fileTextToUtf8("\\U+12G4 \\U+1", false), "\\U+12G4 \\U+1");
  EXPECT_EQ(cadhost::fileTextToUtf8("a\xFF" "b", true), "aÿb");
  EXPECT_EQ(cadhost::utf8ToLatin1("Maß² Ω €"), "Ma\xDF\xB2 ? \x80");
  EXPECT_EQ(cadhost::latin1ToUtf8("Ma\xDF\xB2"), "Maß²");
}

// The module sees Latin-1; a string it hands back unchanged is written back as it was, even
// where it held characters that Latin-1 lacks.
TEST(EntityText, ModuleSeesLatin1AndUnchangedTextKeepsItsBytes) {
  struct Case {
    const char* fixture;
    const char* latin1;     // what acdbEntGet hands out: Latin-1, other characters as \U+XXXX
    const char* newLatin1;  // what the module writes
    std::string newInFile;  // how the file then holds it
  };
  const Case cases[] = {
      {"r2004.dxf", "Gr\xFC\xDF" "e \x80 \\U+03A9\\U+2248", "H\xF6he \xB2", "H\xF6he \xB2"},
      {"r2018.dxf", "Stra\xDF" "e \\U+03A9 \\U+6771", "H\xF6he \xB2", "H\xC3\xB6he \xC2\xB2"},
      // What the module hands back as \U+XXXX is the character itself again.
      {"r2018.dxf", "Stra\xDF" "e \\U+03A9 \\U+6771", "\\U+0441\\U+043A\\U+0430\\U+043D.tif", "скан.tif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    auto db = loadFixture(c.fixture);
    ASSERT_TRUE(db);
    CurrentDrawing current(*db);
    const auto text = firstOfType(*db, "TEXT");
    ASSERT_TRUE(text);
    const std::string original = db->serialize();
    ads_name name = {(*text)[0], (*text)[1]};
    EntityList* data = acdbEntGet(name);
    ASSERT_TRUE(data);
    EntityList* string = data;
    while (string && string->restype != 1) string = string->rbnext;
    ASSERT_TRUE(string);
    EXPECT_STREQ(string->resval.rstring, c.latin1);
    EXPECT_EQ(acdbEntMod(data), RTNORM);
    EXPECT_EQ(db->serialize(), original);

    std::free(string->resval.rstring);
    string->resval.rstring = strdup(c.newLatin1);
    EXPECT_EQ(acdbEntMod(data), RTNORM);
    acutRelRb(data);
    EXPECT_NE(db->serialize().find("\n" + c.newInFile + "\n"), std::string::npos);
  }
}

TEST(EntityText, CharactersOutsideTheCodePageAreEscapedInOldFiles) {
  auto db = loadFixture("r2004.dxf");
  ASSERT_TRUE(db);
  const auto text = firstOfType(*db, "TEXT");
  ASSERT_TRUE(db->setField(*text, {1, std::string("Δx = 2 ≤ 3 €")}));
  EXPECT_NE(db->serialize().find("\n\\U+0394x = 2 \\U+2264 3 \x80\n"), std::string::npos);
  const auto again = Database::parse(db->serialize(), "again.dxf");
  ASSERT_TRUE(again.drawing);
  EXPECT_EQ(again.drawing->field(*firstOfType(*again.drawing, "TEXT"), 1), cadhost::FieldValue{std::string("Δx = 2 ≤ 3 €")});
}

} // namespace
