// The places where long work in the database may stop, with a cancel injected at a chosen look:
// what stops leaves a drawing that the step gives back byte for byte, and what puts a drawing
// back cannot itself be stopped. And the cancel of a command as its module's entity calls meet it.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/io/console.h"
#include "cadhost/io/long_work.h"

namespace {

using cadhost::Database;
using cadhost::EntityName;
using cadhost::Field;
using cadhost::Vector3;
using cadhost::WorkCancelled;

// Enough lines that the looks of a copy or of putting a step back come many times.
std::unique_ptr<Database> drawingOfLines(int count) {
  auto db = Database::createEmpty();
  for (int i = 0; i < count; ++i) {
    const Field fields[] = {{0, std::string("LINE")}, {10, Vector3{double(i), 0, 0}}, {11, Vector3{double(i), 1, 0}}};
    db->makeEntity(fields).value();
  }
  return db;
}

void copyAllAsAStep(Database& db) {
  ASSERT_TRUE(db.beginStep());
  const auto all = db.entities();
  db.copy(all, Vector3{5, 0, 0});
  db.endStep(true, true, "COPY", 50);
}

struct Case {
  const char* name;
  int look; // the look that finds the cancel
};

class CancelInTheDatabase : public testing::TestWithParam<Case> {
protected:
  void TearDown() override { cadhost::cancelAtLook(0); }
};

TEST_P(CancelInTheDatabase, ACopyStoppedIsGivenBackWhole) {
  auto db = drawingOfLines(200);
  const std::string before = db->serialize();
  ASSERT_TRUE(db->beginStep());
  cadhost::cancelAtLook(static_cast<std::uint64_t>(GetParam().look));
  const auto all = db->entities();
  EXPECT_THROW(db->copy(all, Vector3{5, 0, 0}), WorkCancelled);
  EXPECT_EQ(db->entities().size(), all.size() + static_cast<std::size_t>(GetParam().look) - 1)
      << "the copies made before the look stay until the step is given up";
  db->endStep(true, false, "COPY", 50);
  EXPECT_TRUE(db->serialize() == before);
  EXPECT_EQ(db->undoSteps(), 0u);
}

TEST_P(CancelInTheDatabase, UndoAndRedoStopBeforeTheyChangeAnything) {
  auto db = drawingOfLines(200);
  const std::string before = db->serialize();
  copyAllAsAStep(*db);
  const std::string copied = db->serialize();
  cadhost::cancelAtLook(static_cast<std::uint64_t>(GetParam().look));
  EXPECT_THROW(db->undo(1, true), WorkCancelled);
  EXPECT_TRUE(db->serialize() == copied);
  EXPECT_EQ(db->undoSteps(), 1u);
  ASSERT_EQ(db->undo(1).size(), 1u);
  EXPECT_TRUE(db->serialize() == before);
  cadhost::cancelAtLook(static_cast<std::uint64_t>(GetParam().look));
  EXPECT_THROW(db->redo(1, true), WorkCancelled);
  EXPECT_TRUE(db->serialize() == before);
  ASSERT_EQ(db->redo(1).size(), 1u);
  EXPECT_TRUE(db->serialize() == copied);
}

TEST_P(CancelInTheDatabase, WhatPutsBackIsNotStopped) {
  auto db = drawingOfLines(200);
  const std::string before = db->serialize();
  copyAllAsAStep(*db);
  cadhost::cancelAtLook(static_cast<std::uint64_t>(GetParam().look));
  EXPECT_EQ(db->undo(1).size(), 1u);
  EXPECT_TRUE(db->serialize() == before);
  ASSERT_TRUE(db->beginStep());
  const auto all = db->entities();
  cadhost::cancelAtLook(0);
  db->copy(all, Vector3{5, 0, 0});
  cadhost::cancelAtLook(static_cast<std::uint64_t>(GetParam().look));
  db->endStep(true, false, "COPY", 50); // a step given up
  EXPECT_TRUE(db->serialize() == before);
}

INSTANTIATE_TEST_SUITE_P(Looks, CancelInTheDatabase,
                         testing::Values(Case{"at the first", 1}, Case{"among them", 77}, Case{"at the last copy", 200}),
                         [](const auto& info) {
                           std::string name;
                           for (const char c : std::string(info.param.name))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// A module's entity calls go on until the command is cancelled, then fail; a command run
// transparently inside has a cancel of its own, and the outer one goes on after it.
TEST(CancelOfACommand, ModuleCallsFailFromTheCancelOn) {
  cadhost::cancelAtLook(100); // armed before the work begins: every call is a look
  const cadhost::CommandWork outer("TARV-NV");
  ASSERT_TRUE(outer.owner());
  {
    const cadhost::CommandWork nested("._COPY");
    EXPECT_FALSE(nested.owner());
  }
  {
    const cadhost::CommandWork transparent("PLOT", true);
    cadhost::cancelAtLook(2);
    EXPECT_TRUE(cadhost::moduleCallGoesOn(cadhost::ModuleCall::read));
    EXPECT_FALSE(cadhost::moduleCallGoesOn(cadhost::ModuleCall::read));
    EXPECT_FALSE(cadhost::moduleCallGoesOn(cadhost::ModuleCall::erased));
    EXPECT_TRUE(transparent.cancelled());
  }
  EXPECT_FALSE(outer.cancelled());
  cadhost::cancelAtLook(3);
  for (int call = 1; call < 3; ++call) EXPECT_TRUE(cadhost::moduleCallGoesOn(cadhost::ModuleCall::made)) << call;
  EXPECT_FALSE(cadhost::moduleCallGoesOn(cadhost::ModuleCall::changed));
  EXPECT_FALSE(cadhost::moduleCallGoesOn(cadhost::ModuleCall::read)) << "a cancelled command's calls all fail";
  EXPECT_TRUE(outer.cancelled());
}

} // namespace
