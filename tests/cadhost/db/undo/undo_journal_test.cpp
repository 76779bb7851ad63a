// The journal at the database: what a step puts back where the pool was compacted inside it or
// where a section was added, and a step given up.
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

void step(Database& db, auto change) {
  ASSERT_TRUE(db.beginStep());
  change();
  db.endStep(true, true, "EDIT", 50);
}

// Erasing most of many lines compacts the pool inside the step; a copy after it must find the
// handles the undone ones gave back.
TEST(UndoJournal, PutsBackAcrossCompaction) {
  auto db = Database::createEmpty();
  std::vector<EntityName> lines;
  step(*db, [&] {
    for (int i = 0; i < 30000; ++i) lines.push_back(line(*db, i));
  });
  const std::string made = db->serialize();
  step(*db, [&] {
    for (int i = 0; i < 30000; ++i)
      if (i % 1000 != 7) {
        ASSERT_TRUE(db->erase(lines[static_cast<std::size_t>(i)]));
      }
  });
  const std::string erased = db->serialize();
  step(*db, [&] { ASSERT_TRUE(db->copy(lines[1007])); });
  const std::string copied = db->serialize();
  ASSERT_EQ(db->undo(2).size(), 2u);
  EXPECT_TRUE(db->serialize() == made);
  EXPECT_EQ(db->entities().size(), 30000u);
  ASSERT_TRUE(db->byHandle(db->handle(lines[29999])));
  EXPECT_EQ(db->redo(2).size(), 2u);
  EXPECT_TRUE(db->serialize() == copied);
  ASSERT_EQ(db->undo(1).size(), 1u);
  EXPECT_TRUE(db->serialize() == erased);
  // A new change takes the handle the undone copy had.
  step(*db, [&] { ASSERT_TRUE(db->copy(lines[1007])); });
  EXPECT_TRUE(db->serialize() == copied);
  EXPECT_EQ(db->redoSteps(), 0u);
}

// A drawing of only an ENTITIES section gets a HEADER when a variable is set.
TEST(UndoJournal, PutsBackASectionAdded) {
  const std::string text = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";
  auto loaded = Database::parse(text, "bare.dxf");
  ASSERT_TRUE(loaded.drawing) << loaded.error;
  Database& db = *loaded.drawing;
  const std::string before = db.serialize();
  step(db, [&] {
    ASSERT_TRUE(db.setRealVariable("$TEXTSIZE", 3.5));
    line(db, 5);
  });
  ASSERT_NE(db.serialize(), before);
  ASSERT_EQ(db.undo(1).size(), 1u);
  EXPECT_EQ(db.serialize(), before);
  EXPECT_EQ(db.entities().size(), 1u);
}

TEST(UndoJournal, AStepGivenUpLeavesNothing) {
  auto db = Database::createEmpty();
  const EntityName first = line(*db, 1);
  const std::string before = db->serialize();
  ASSERT_TRUE(db->beginStep());
  line(*db, 2);
  EXPECT_FALSE(db->beginStep()); // a command run inside joins the step
  ASSERT_TRUE(db->erase(first));
  db->endStep(false, true, "INNER", 50);
  db->endStep(true, false, "OUTER", 50);
  EXPECT_EQ(db->serialize(), before);
  EXPECT_TRUE(db->isValid(first));
  EXPECT_EQ(db->undoSteps(), 0u);
}

// A name handed out before U never names another object; REDO gives back the same one.
TEST(UndoJournal, NamesOfUndoneObjectsStayTheirs) {
  auto db = Database::createEmpty();
  EntityName first{};
  step(*db, [&] { first = line(*db, 1); });
  const std::string handle = db->handle(first);
  ASSERT_EQ(db->undo(1).size(), 1u);
  EXPECT_FALSE(db->isValid(first));
  ASSERT_EQ(db->redo(1).size(), 1u);
  EXPECT_TRUE(db->isValid(first));
  ASSERT_EQ(db->undo(1).size(), 1u);
  EntityName second{};
  step(*db, [&] { second = line(*db, 2); });
  EXPECT_FALSE(db->isValid(first));
  EXPECT_NE(second, first);
  EXPECT_EQ(db->handle(second), handle); // the handle seed went back with U
  EXPECT_EQ(db->byHandle(handle), second);
}

TEST(UndoJournal, KeepsNoMoreThanTheLimit) {
  auto db = Database::createEmpty();
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(db->beginStep());
    line(*db, i);
    db->endStep(true, true, "LINE", 3);
  }
  EXPECT_EQ(db->undoSteps(), 3u);
  EXPECT_EQ(db->undo(10).size(), 3u);
  EXPECT_EQ(db->entities().size(), 2u);
}

} // namespace
