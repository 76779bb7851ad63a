#include "ui/overview_rows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int handler() { return 0; }

// A table of the test's own: ranks at and around the 255 limit, a local name, a long name, a
// row without a handler, and a row after the terminator that must never be reached.
const std::string kLongName(100, 'x');
const CommandEntry kTable[] = {
    {0, 1, 2, "first", nullptr, handler, "Erster"},
    {0, 0, 255, "hidden", nullptr, handler, "at the limit"},
    {0, 0, 224, "tarv-about", nullptr, handler, "Info \xFC" "ber"},
    {0, 0, 0xFFFFFFFFu, "huge", nullptr, handler, "far above the limit"},
    {0, 0, 254, "global", "lokal-\xE4", handler, "has a local name"},
    {0, 0, 1, kLongName.c_str(), nullptr, nullptr, "no handler, still listed"},
    {0, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {0, 0, 1, "after", nullptr, handler, "beyond the terminator"},
};

TEST(OverviewRows, ListsRowsBelowRank255InTableOrder) {
  ASSERT_EQ(countTableRows(kTable), 6);
  int rowCommands[6 + 10] = {};
  OverviewRow rows[6];
  ASSERT_EQ(collectOverviewRows(kTable, rowCommands, rows), 4);

  struct Expected {
    int tableIndex;
    std::string command;
    std::string description;
  };
  const Expected expected[] = {
      {0, "FIRST", "Erster"},
      {2, "TARV-ABOUT", "Info \xFC" "ber"},
      {4, "LOKAL-\xC4", "has a local name"}, // the local name, Latin-1 letters upper-cased too
      {5, std::string(79, 'X'), "no handler, still listed"}, // cut to 79 characters
  };
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(rowCommands[k], expected[k].tableIndex);
    EXPECT_EQ(rows[k].command, expected[k].command);
    EXPECT_EQ(rows[k].description, expected[k].description);
  }
  EXPECT_EQ(rowCommands[4], 0);
}

TEST(OverviewRows, EmptyTableListsNothing) {
  const CommandEntry empty[] = {{0, 0, 0, nullptr, nullptr, nullptr, nullptr}};
  int rowCommands[10] = {};
  EXPECT_EQ(countTableRows(empty), 0);
  EXPECT_EQ(collectOverviewRows(empty, rowCommands, nullptr), 0);
}

} // namespace
