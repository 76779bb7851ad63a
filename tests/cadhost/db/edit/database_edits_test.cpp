// The database's edits at scale and at the edges of handles: many records erased (their memory
// is given back) and a $HANDSEED at the last handle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cadhost/db/database.h"

namespace {

using cadhost::Database;
using cadhost::EntityName;
using cadhost::Field;
using cadhost::Vector3;

EntityName line(Database& db, double x) {
  const Field fields[] = {{0, std::string("LINE")}, {10, Vector3{x, 0, 0}}, {11, Vector3{x, 1, 0}}};
  return db.makeEntity(fields).value();
}

double startX(const Database& db, const EntityName& e) { return std::get<Vector3>(*db.field(e, 10)).x; }

// Enough lines that erasing most of them gives their memory back on the way.
TEST(ErasingMany, TheRestStaysWholeAndInOrder) {
  auto db = Database::createEmpty();
  std::vector<EntityName> lines;
  for (int i = 0; i < 30000; ++i) lines.push_back(line(*db, i));
  std::vector<double> kept;
  for (int i = 0; i < 30000; ++i) {
    if (i % 1000 == 7) kept.push_back(i);
    else ASSERT_TRUE(db->erase(lines[static_cast<std::size_t>(i)]));
  }
  std::vector<double> walked;
  for (const auto& e : db->entities()) walked.push_back(startX(*db, e));
  EXPECT_EQ(walked, kept);
  // A walk goes on past an entity erased under it, to the next one that is left.
  const auto next = db->nextEntity(lines[8]);
  ASSERT_TRUE(next);
  EXPECT_EQ(startX(*db, *next), 1007);
  EXPECT_FALSE(db->isValid(lines[8]));
  EXPECT_EQ(startX(*db, *db->lastEntity()), 29007);
  // Copies still find their place, and the file reads back.
  const auto copy = db->copy(lines[1007]);
  ASSERT_TRUE(copy);
  EXPECT_EQ(db->lastEntity(), copy);
  const auto again = Database::parse(db->serialize(), "again.dxf");
  ASSERT_TRUE(again.drawing) << again.error;
  EXPECT_EQ(again.drawing->entities().size(), kept.size() + 1);
}

// The 331 handles a record lists, in order.
std::vector<std::string> sortedEntities(const Database& db, const EntityName& table) {
  std::vector<std::string> out;
  for (const auto& tag : db.tags(table))
    if (tag.code == 331) out.emplace_back(tag.value());
  return out;
}

// Erased entities leave the SORTENTSTABLE of their space, whether the table is read between the
// erasures, after them, or only written.
TEST(ErasingSorted, TheTableForgetsTheErased) {
  std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 4; ++i)
    text += "0\nLINE\n5\nA" + std::to_string(i) + "\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n";
  text += "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nSORTENTSTABLE\n5\nB0\n100\nAcDbSortentsTable\n";
  for (int i = 0; i < 4; ++i) text += "331\nA" + std::to_string(i) + "\n5\nC" + std::to_string(3 - i) + "\n";
  text += "0\nENDSEC\n0\nEOF\n";
  auto loaded = Database::parse(text, "sorted.dxf");
  ASSERT_TRUE(loaded.drawing) << loaded.error;
  Database& db = *loaded.drawing;
  const EntityName table = *db.byHandle("B0");
  const auto erase = [&](const char* handle) { ASSERT_TRUE(db.erase(*db.byHandle(handle))); };
  erase("A2");
  erase("A0");
  EXPECT_EQ(sortedEntities(db, table), (std::vector<std::string>{"A1", "A3"}));
  erase("A3");
  const std::string saved = db.serialize();
  EXPECT_NE(saved.find("331\nA1\n5\nC2\n0\nENDSEC"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("331\nA3"), std::string::npos);
  EXPECT_EQ(sortedEntities(db, table), (std::vector<std::string>{"A1"}));
}

TEST(Handles, TheSeedNeverWrapsToZero) {
  const std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\nFFFFFFFFFFFFFFFF\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\nFFFFFFFFFFFFFFFF\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";
  auto loaded = Database::parse(text, "last.dxf");
  ASSERT_TRUE(loaded.drawing) << loaded.error;
  Database& db = *loaded.drawing;
  const EntityName original = *db.firstEntity();
  std::vector<std::string> handles{db.handle(original)};
  for (int i = 0; i < 3; ++i) {
    const auto copy = db.copy(original);
    ASSERT_TRUE(copy);
    handles.push_back(db.handle(*copy));
    EXPECT_NE(handles.back(), "0");
    EXPECT_EQ(std::count(handles.begin(), handles.end(), handles.back()), 1) << handles.back();
  }
  EXPECT_NE(db.textVariable("$HANDSEED"), "0");
  const auto made = db.makeEntity(std::vector<Field>{{0, std::string("POINT")}, {10, Vector3{}}});
  ASSERT_TRUE(made);
  EXPECT_NE(db.handle(*made), "0");
}

// What changed since a revision lists what came after it and nothing before, also where copies
// made one after another are kept together (a drawing without handles changes nothing else).
TEST(ChangesSince, AListOfWhatCameAfterTheRevisionOnly) {
  struct Case {
    const char* name;
    std::string text;
  };
  const std::string entities = "0\nSECTION\n2\nENTITIES\n0\nLINE\n%s8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";
  const auto withHandle = [&](const std::string& head, const std::string& handle) {
    std::string text = entities;
    text.replace(text.find("%s"), 2, handle);
    return head + text;
  };
  const Case cases[] = {
      {"with handles", withHandle("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n", "5\n20\n")},
      {"without handles", withHandle("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto loaded = Database::parse(c.text, "changes.dxf");
    ASSERT_TRUE(loaded.drawing) << loaded.error;
    Database& db = *loaded.drawing;
    const EntityName original = *db.firstEntity();
    const Database::Revision loadedRevision = db.revision();
    const EntityName first = db.copy(original).value();
    const Database::Revision afterFirst = db.revision();
    const EntityName second = db.copy(original).value();
    const EntityName third = db.copy(original).value();
    const auto since = [&](const Database::Revision& r) { return db.changedSince(r).value().entities; };
    EXPECT_EQ(since(afterFirst), (std::vector<EntityName>{second, third}));
    EXPECT_EQ(since(loadedRevision), (std::vector<EntityName>{first, second, third}));
    EXPECT_TRUE(since(db.revision()).empty());

    const Database::Revision beforeMany = db.revision();
    const auto all = db.entities();
    const auto copies = db.copy(all, Vector3{5, 0, 0});
    std::vector<EntityName> made;
    for (std::size_t i = 0; i < copies.size(); ++i) made.push_back(copies[i].value());
    EXPECT_EQ(since(beforeMany), made);
  }
}

} // namespace
