// findCopiedMembers on cadhost's database: copies made in another order than the set's, members
// left out, identical originals and unrelated new objects.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "cadhost/session/session.h"
#include "cadhost/db/current.h"
#include "cadhost/db/database.h"
#include "commands/copy_matching.h"
#include "host/arx.h"

namespace {

using cadhost::Database;
using cadhost::EntityName;
using cadhost::Field;
using cadhost::Vector3;

constexpr int kUnrelated = -1; // a new object that is no copy of a member

struct Case {
  const char* what;
  std::vector<double> lineX;   // one vertical line per value, in database order
  std::vector<int> setOrder;   // lines in the set, in the set's order
  std::vector<int> copyOrder;  // lines copied, in the order of the copies, or kUnrelated
  std::vector<bool> expected;  // per member of the set, in the set's order
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class CopyMatching : public testing::TestWithParam<Case> {};

TEST_P(CopyMatching, MarksExactlyTheMembersWithCopies) {
  const Case& c = GetParam();
  cadhost::session().drawing = Database::createEmpty();
  Database& db = *cadhost::session().drawing;
  cadhost::setCurrentDatabase(&db);
  auto line = [&](double x) {
    const Field fields[] = {{0, std::string("LINE")}, {10, Vector3{x, 0, 0}}, {11, Vector3{x, 1, 0}}};
    const auto made = db.makeEntity(fields);
    EXPECT_TRUE(made);
    return made.value_or(EntityName{});
  };
  std::vector<EntityName> lines;
  for (double x : c.lineX) lines.push_back(line(x));

  ads_name set{};
  bool first = true;
  for (int i : c.setOrder) {
    ads_name entity = {lines[static_cast<std::size_t>(i)][0], lines[static_cast<std::size_t>(i)][1]};
    ASSERT_EQ(acedSSAdd(entity, first ? nullptr : set, set), RTNORM);
    first = false;
  }

  const DatabaseEnd end = markDatabaseEnd();
  for (int i : c.copyOrder) {
    if (i == kUnrelated) line(1000.0);
    else ASSERT_TRUE(db.copy(lines[static_cast<std::size_t>(i)]));
  }
  const auto count = static_cast<std::int32_t>(c.setOrder.size());
  EXPECT_EQ(findCopiedMembers(set, count, end), c.expected);
  acedSSFree(set);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyMatching,
    testing::Values(
        Case{"all, in order", {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}, {true, true, true, true}},
        Case{"none", {0, 1, 2}, {0, 1, 2}, {}, {false, false, false}},
        Case{"one left out", {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 3}, {true, true, false, true}},
        Case{"first and last left out", {0, 1, 2, 3}, {0, 1, 2, 3}, {1, 2}, {false, true, true, false}},
        Case{"copies out of the set's order", {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, {4, 0, 3, 1},
             {true, true, false, true, true}},
        Case{"set in reverse database order", {0, 1, 2, 3}, {3, 2, 1, 0}, {0, 1, 2, 3}, {true, true, true, true}},
        Case{"unrelated new objects among the copies", {0, 1, 2}, {0, 1, 2}, {0, kUnrelated, 2, kUnrelated},
             {true, false, true}},
        // Identical originals: one copy stands for one of them, never for both.
        Case{"one of two identical lines copied", {5, 5}, {0, 1}, {1}, {true, false}},
        Case{"both identical lines copied", {5, 5, 6}, {0, 1, 2}, {2, 1, 0}, {true, true, true}}),
    [](const testing::TestParamInfo<Case>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
      return name;
    });

} // namespace
