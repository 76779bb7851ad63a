// How the database keeps its tags: a tag finds its value and its code's text again from where
// they lie, whatever shape of line the writer chose; and records are found by handle.
#include "dxf_test_support.h"

#include <map>
#include <random>

#include "cadhost/db/database_impl.h"
#include "cadhost/db/edit/flat_map.h"
#include "cadhost/dxf/text_store.h"

using cadhost::Database;
using namespace dxftest;

namespace {

struct Shape {
  const char* name;
  std::string text;
  int code;               // a tag of the first TEXT
  std::string value;      // as it must read
  std::string codeText;
};

TEST(TagStorage, EveryShapeOfLineKeepsItsValueAndCode) {
  const auto drawing = [](const std::string& body, const std::string& end = "\n") {
    return "0\nSECTION\n2\nENTITIES\n0\nTEXT\n" + body + "0\nENDSEC\n0\nEOF" + end;
  };
  const Shape shapes[] = {
      {"plain", drawing("  1\nPunkt 7\n"), 1, "Punkt 7", "  1"},
      {"a CR inside a value", drawing("  1\nab\rcd\n"), 1, "ab\rcd", "  1"},
      {"a CR inside a value of a CR LF file", "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nTEXT\r\n1\r\nab\rcd\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n", 1, "ab\rcd", "1"},
      {"a NUL byte inside a value", drawing(std::string("  1\nab\0cd\n", 10)), 1, std::string("ab\0cd", 5), "  1"},
      {"a tab after the code", drawing("  1\t\nPunkt\n"), 1, "Punkt", "  1\t"},
      {"blanks after the code", drawing("1  \nPunkt\n"), 1, "Punkt", "1  "},
      {"an empty value", drawing("  1\n\n 40\n2.5\n"), 1, "", "  1"},
      {"an LF inside a value of a CR file", "0\rSECTION\r2\rENTITIES\r0\rTEXT\r1\rab\ncd\r0\rENDSEC\r0\rEOF\r", 1, "ab\ncd", "1"},
      {"a value with the line end of the file after it", drawing("1\nPunkt\n"), 1, "Punkt", "1"},
      // Numbers in the shapes the quick type check leaves to the full one.
      {"a real in exponent form", drawing(" 40\n1.5E+3\n"), 40, "1.5E+3", " 40"},
      {"a real with blanks around it", drawing(" 40\n 2.0 \n"), 40, " 2.0 ", " 40"},
      {"a real with a plus sign", drawing(" 50\n+30\n"), 50, "+30", " 50"},
      {"an integer with a plus sign", drawing(" 72\n+1\n"), 72, "+1", " 72"},
      {"a 64-bit integer of 19 digits", drawing("160\n1234567890123456789\n"), 160, "1234567890123456789", "160"},
      {"a handle in lower case", drawing("  5\n1fa\n"), 5, "1fa", "  5"},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    const auto loaded = Database::parse(s.text, "shape.dxf");
    ASSERT_TRUE(loaded.drawing) << loaded.error;
    const auto text = firstOfType(*loaded.drawing, "TEXT");
    ASSERT_TRUE(text);
    bool found = false;
    for (const cadhost::Tag& t : loaded.drawing->tags(*text))
      if (t.code == s.code) {
        found = true;
        EXPECT_EQ(t.value(), s.value);
        EXPECT_EQ(t.codeText(), s.codeText);
      }
    EXPECT_TRUE(found);
    EXPECT_EQ(loaded.drawing->serialize(), s.text);
  }
}

TEST(TagStorage, FirstAndLastLinesOfAFileKeepTheirCodeAndValue) {
  for (const std::string prefix : {"", "\xEF\xBB\xBF"}) {
    const std::string text = prefix + "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF";
    const auto loaded = Database::parse(text, "ends.dxf");
    ASSERT_TRUE(loaded.drawing) << loaded.error;
    EXPECT_EQ(loaded.drawing->serialize(), text);
  }
}

// A binary file's text may hold a line end; its numbers are held as text the database made.
TEST(TagStorage, BinaryTextWithALineEndAndNumbersReadBack) {
  using namespace std::string_literals;
  const std::string file = "AutoCAD Binary DXF\r\n\x1a\0"s + "\0\0SECTION\0"s + "\2\0ENTITIES\0"s + "\0\0TEXT\0"s +
                           "\1\0zwei\nZeilen\0"s + "\x28\0"s + std::string("\0\0\0\0\0\0\x04\x40", 8) +
                           "\0\0ENDSEC\0"s + "\0\0EOF\0"s;
  const auto loaded = Database::parse(file, "binary.dxf");
  ASSERT_TRUE(loaded.drawing) << loaded.error;
  const auto text = firstOfType(*loaded.drawing, "TEXT");
  ASSERT_TRUE(text);
  std::map<int, std::string> values;
  for (const cadhost::Tag& t : loaded.drawing->tags(*text)) values[t.code] = std::string(t.value());
  EXPECT_EQ(values[1], "zwei\nZeilen");
  EXPECT_EQ(values[40], "2.5");
  EXPECT_EQ(loaded.drawing->serialize(), file);
}

std::string withoutHandleSeed(std::string text) {
  const std::size_t at = text.find("$HANDSEED");
  if (at != std::string::npos) text.erase(at, text.find("\n  9", at) - at);
  return text;
}

// Erasing many objects gives their memory back: what stays keeps every value and code text,
// those of the file, those spilled and those written since.
TEST(TagStorage, ValuesOfEveryKindOutliveTheReturnOfMemory) {
  auto db = loadFixture("r2018.dxf");
  ASSERT_TRUE(db);
  const auto text = firstOfType(*db, "TEXT");
  const auto line = firstOfType(*db, "LINE");
  ASSERT_TRUE(text && line);
  ASSERT_TRUE(db->setField(*text, {1, std::string("neu geschrieben")}));
  ASSERT_TRUE(db->setField(*line, {10, cadhost::Vector3{0.25, 1.0 / 3.0, 0}}));
  const std::string before = withoutHandleSeed(db->serialize());
  std::vector<cadhost::EntityName> copies;
  for (int i = 0; i < 20000; ++i) copies.push_back(db->copy(*line).value());
  for (const auto& c : copies) ASSERT_TRUE(db->erase(c));
  EXPECT_EQ(withoutHandleSeed(db->serialize()), before);
  EXPECT_EQ(std::get<std::string>(*db->field(*text, 1)), "neu geschrieben");
}

// The handle index against a plain map: handles in runs and far apart, the first record of a
// handle keeping it, runs that wrap round the end of the table, and records dropped.
TEST(HandleIndex, FindsWhatAMapFinds) {
  std::vector<cadhost::Record> records;
  std::mt19937_64 random(7);
  const auto addHandle = [&](std::uint64_t h) {
    cadhost::Record r;
    r.handle = h;
    records.push_back(r);
  };
  for (std::uint64_t h = 0x10; h < 0x10 + 3000; ++h) addHandle(h);     // one after the other
  for (int i = 0; i < 2000; ++i) addHandle(random());                   // anywhere
  for (int i = 0; i < 500; ++i) addHandle(0x10 + 7 * static_cast<std::uint64_t>(i)); // taken already
  for (std::uint64_t h = 0; h < 64; ++h) addHandle((h << 40) | 0xF);   // last of their run
  cadhost::HandleIndex index(records);
  index.reserve(1); // grows as it must
  std::map<std::uint64_t, std::uint32_t> expected;
  for (std::uint32_t id = 0; id < records.size(); ++id) {
    index.add(id);
    expected.emplace(records[id].handle, id);
  }
  const auto check = [&] {
    for (const auto& [handle, id] : expected) ASSERT_EQ(index.find(handle), std::optional(id)) << handle;
    for (int i = 0; i < 2000; ++i) {
      const std::uint64_t h = random();
      EXPECT_EQ(index.contains(h), expected.contains(h));
    }
  };
  check();
  index.dropIf([](std::uint32_t id) { return id % 3 == 0; });
  std::erase_if(expected, [](const auto& entry) { return entry.second % 3 == 0; });
  check();
  for (std::uint32_t id = 0; id < records.size(); id += 3) EXPECT_NE(index.find(records[id].handle), std::optional(id));
}

// Texts of every length, short ones between long ones that take blocks of their own: each keeps
// its bytes and the NUL after it while the store fills, and goes with the store when it moves.
TEST(TextStore, EveryTextKeepsItsBytesWhateverCameAfterIt) {
  const std::size_t lengths[] = {0, 1, 15, 16383, 16384, 16385, 65535, 65536, 200000, 3, 40000, 7};
  cadhost::TextStore store;
  std::vector<std::pair<std::string, std::string_view>> kept;
  for (int round = 0; round < 40; ++round)
    for (const std::size_t n : lengths) {
      std::string text(n, static_cast<char>('a' + (kept.size() % 26)));
      if (n > 0) text[n / 2] = '#';
      kept.emplace_back(text, store.add(text));
    }
  cadhost::TextStore moved(std::move(store));
  EXPECT_TRUE(store.empty());
  for (const auto& [text, view] : kept) {
    ASSERT_EQ(view, text);
    ASSERT_EQ(view.data()[view.size()], '\0');
  }
  EXPECT_EQ(store.add("neu"), "neu"); // a store moved from is used again from nothing
}

// The map of an edit's bookkeeping against a plain map: keys that count up, keys anywhere, the
// largest key (the table's mark of a free slot), and values set again.
TEST(FlatMap, FindsWhatAMapFinds) {
  cadhost::FlatMap<std::uint64_t, std::uint64_t> map;
  std::map<std::uint64_t, std::uint64_t> expected;
  std::mt19937_64 random(11);
  const auto set = [&](std::uint64_t key, std::uint64_t value) {
    map.set(key, value);
    expected[key] = value;
  };
  map.reserve(10);
  for (std::uint64_t k = 0x20; k < 0x20 + 5000; ++k) set(k, k * 3);
  for (int i = 0; i < 3000; ++i) set(random(), static_cast<std::uint64_t>(i));
  set(~std::uint64_t{0}, 1);
  for (std::uint64_t k = 0x20; k < 0x20 + 5000; k += 7) set(k, 0);
  for (const auto& [key, value] : expected) {
    const std::uint64_t* found = map.find(key);
    ASSERT_TRUE(found) << key;
    EXPECT_EQ(*found, value);
  }
  for (int i = 0; i < 3000; ++i) {
    const std::uint64_t k = random();
    EXPECT_EQ(map.contains(k), expected.contains(k));
  }
  EXPECT_FALSE(map.contains(0x20 + 5000));
}

// Two records of one handle (another program wrote them so): the index holds the first, and a
// copy of the second still points its attributes at the copy of their own entity, alone or
// copied after the first.
TEST(CopyOfSharedHandle, AttributesFollowTheCopyOfTheirOwnEntity) {
  const std::string text =
      "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$HANDSEED\n  5\n100\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nENTITIES\n"
      "  0\nLINE\n  5\nA0\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n"
      "  0\nINSERT\n  5\nA0\n  8\n0\n 66\n1\n  2\nB\n 10\n5.0\n 20\n5.0\n 30\n0.0\n"
      "  0\nATTRIB\n  5\nB1\n330\nA0\n  8\n0\n 10\n5.0\n 20\n5.0\n 30\n0.0\n 40\n1.0\n  1\nW\n  2\nT\n"
      "  0\nSEQEND\n  5\nB2\n330\nA0\n  8\n0\n"
      "  0\nENDSEC\n  0\nEOF\n";
  const struct {
    const char* name;
    std::vector<std::string> order; // the types chosen, in this order
  } cases[] = {{"the second alone", {"INSERT"}}, {"both, the first first", {"LINE", "INSERT"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto loaded = Database::parse(text, "shared.dxf");
    ASSERT_TRUE(loaded.drawing) << loaded.error;
    Database& db = *loaded.drawing;
    std::vector<cadhost::EntityName> chosen;
    for (const std::string& type : c.order) chosen.push_back(firstOfType(db, type).value());
    const auto copies = db.copy(chosen, cadhost::Vector3{1, 0, 0});
    std::optional<cadhost::EntityName> insertCopy;
    for (std::size_t i = 0; i < c.order.size(); ++i)
      if (c.order[i] == "INSERT") insertCopy = copies[i];
    ASSERT_TRUE(insertCopy);
    const std::string handle = db.handle(*insertCopy);
    const std::string serialized = db.serialize();
    const std::size_t at = serialized.find("  5\n" + handle + "\n");
    ASSERT_NE(at, std::string::npos);
    // The copy's ATTRIB and SEQEND follow it, each naming it as its owner.
    const std::string after = serialized.substr(at);
    std::size_t from = 0;
    for (const char* type : {"ATTRIB", "SEQEND"}) {
      from = after.find(std::string("  0\n") + type + "\n", from);
      ASSERT_NE(from, std::string::npos) << type;
      const std::size_t owner = after.find("330\n", from);
      ASSERT_NE(owner, std::string::npos);
      EXPECT_EQ(after.substr(owner + 4, handle.size() + 1), handle + "\n") << type;
      ++from;
    }
  }
}

} // namespace
