// A text read in parts side by side gives the tags that one reader gives reading it from the
// front, wherever the parts begin; where a part meets anything but plain tags, the parts give
// nothing and the text is read from the front, which says what is wrong and where.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/dxf/file_bytes.h"
#include "cadhost/dxf/reader.h"
#include "cadhost/dxf/reader_parts.h"
#include "dxf_test_support.h"

namespace {

using cadhost::Tag;
using cadhost::TagSpill;

// Tags of many shapes, repeated until the text is some megabytes: a few of each on every side of
// every piece and part border.
std::string manyTags(const std::string& lineEnd, std::size_t bytes) {
  std::string text = "999" + lineEnd + "first" + lineEnd;
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    text += "  0" + lineEnd + "LINE" + lineEnd + "  5" + lineEnd + std::to_string(i) + "A" + lineEnd;
    text += " 10" + lineEnd + std::to_string(i) + ".5" + lineEnd + "1000" + lineEnd + "x" + std::string(i % 40, 'y') +
            lineEnd;
    text += "  1" + lineEnd + "a\rb" + lineEnd;       // a CR inside a value: spilled
    text += "340" + lineEnd + "Standard" + lineEnd; // a name where a handle belongs
    text += " 70 " + lineEnd + "   " + std::to_string(i % 7) + lineEnd + "  1" + lineEnd + lineEnd;
  }
  return text;
}

struct Read {
  std::vector<Tag> tags;
  std::deque<TagSpill> spills;
  std::uint64_t nameAsHandleLine = 0;
  bool ok = false;
};

Read fromTheFront(std::string_view text) {
  Read read;
  cadhost::TagReader reader(text, read.spills);
  Tag tag;
  while (reader.next(tag)) read.tags.push_back(tag);
  read.ok = reader.error().empty();
  read.nameAsHandleLine = reader.nameAsHandleLine();
  return read;
}

TEST(TagsInParts, GiveWhatOneReaderGivesOrNothing) {
  struct Case {
    const char* name;
    std::string text;
    bool inParts;
  };
  const std::size_t size = 3u << 20;
  std::string noFinalLineEnd = manyTags("\n", size) + "  0\nEOF";
  std::string malformedLate = manyTags("\n", size);
  malformedLate.insert(malformedLate.size() - 100, "\nno code here\n");
  const Case cases[] = {
      {"LF", manyTags("\n", size), true},
      {"CR LF", manyTags("\r\n", size), true},
      {"byte order mark", "\xEF\xBB\xBF" + manyTags("\n", size), true},
      {"no line end after the last value", noFinalLineEnd, true},
      {"a malformed tag in the last part", malformedLate, false},
      {"lines that end with CR alone", manyTags("\r", size), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dxftest::scratchFolder() / "parts.dxf";
    dxftest::writeBytes(file, c.text);
    std::string error;
    const auto bytes = cadhost::FileBytes::read(file, error);
    ASSERT_EQ(error, "");
    const std::size_t skip = c.text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    std::vector<Tag> tags;
    std::vector<std::deque<TagSpill>> spills(4);
    const auto parts =
        cadhost::readTagsInParts(bytes, skip, tags, {&spills[0], &spills[1], &spills[2], &spills[3]}, 1u << 20);
    const Read front = fromTheFront(bytes.view().substr(skip));
    ASSERT_EQ(parts.has_value(), c.inParts);
    if (!parts) continue;
    ASSERT_TRUE(front.ok);
    EXPECT_EQ(parts->nameAsHandleLine, front.nameAsHandleLine);
    ASSERT_EQ(parts->count, front.tags.size());
    ASSERT_EQ(tags.size(), front.tags.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < tags.size(); ++i)
      differ += tags[i].code != front.tags[i].code || tags[i].lineEnds != front.tags[i].lineEnds ||
                tags[i].value() != front.tags[i].value() || tags[i].codeText() != front.tags[i].codeText();
    EXPECT_EQ(differ, 0u);
  }
}

// At the size where a load reads in parts, the drawing, its notices and its refusals are those of
// the same text read from the front.
TEST(TagsInParts, ALargeDrawingLoadsAsItParses) {
  const std::string empty = cadhost::Database::createEmpty()->serialize();
  const std::size_t entities = empty.find("ENTITIES\n") + 9;
  std::string body;
  for (long i = 0; body.size() < cadhost::kLeastForParts; ++i)
    body += "  0\nLINE\n  5\n" + std::to_string(100000 + i) + "\n  8\n0\n 10\n" + std::to_string(i) +
            ".25\n 20\n1.5\n 11\n2\n 21\n3\n340\nDashed\n";
  struct Case {
    const char* name;
    std::string text;
  };
  std::string late = empty;
  late.insert(entities, body + "  0\nLINE\n 10\nnot a number\n");
  std::string nested = empty;
  nested.insert(entities, body + "  0\nSECTION\n  2\nINNER\n");
  const Case cases[] = {
      {"plain", empty.substr(0, entities) + body + empty.substr(entities)},
      {"a section inside a section near the end", nested},
      {"text after EOF", empty.substr(0, entities) + body + empty.substr(entities) + "  1\nleft over\n"},
      {"a value that is not a number near the end", late},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dxftest::scratchFolder() / "large.dxf";
    dxftest::writeBytes(file, c.text);
    const auto loaded = cadhost::Database::load(file);
    const auto parsed = cadhost::Database::parse(c.text, file.string());
    EXPECT_EQ(loaded.error, parsed.error);
    EXPECT_EQ(loaded.notice, parsed.notice);
    ASSERT_EQ(loaded.drawing != nullptr, parsed.drawing != nullptr);
    if (loaded.drawing) {
      EXPECT_TRUE(loaded.drawing->serialize() == c.text); // not printed: megabytes
    }
  }
}

} // namespace
