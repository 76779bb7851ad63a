#include "cadhost/editor/selection_sets.h"

#include <gtest/gtest.h>

namespace cadhost {
namespace {

NameWords entity(std::int64_t n) { return {n, 0}; }

std::vector<std::int64_t> firstWords(const SelectionSet& set) {
  std::vector<std::int64_t> out;
  for (std::size_t i = 0; i < set.size(); ++i) out.push_back((*set.at(i))[0]);
  return out;
}

TEST(SelectionSet, KeepsOrderThroughRemovalsAndCompaction) {
  SelectionSet set;
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(set.add(entity(i)));
  EXPECT_FALSE(set.add(entity(5))) << "a member is held once";
  // Remove all but every seventh member: crosses the compaction threshold on the way.
  for (int i = 0; i < 1000; ++i) {
    if (i % 7 == 0) continue;
    ASSERT_TRUE(set.remove(entity(i)));
    // Index lookup stays right while dead slots are still present.
    if (i == 3) {
      EXPECT_EQ((*set.at(1))[0], 4);
    }
  }
  EXPECT_FALSE(set.remove(entity(1))) << "removing a non-member changes nothing";
  std::vector<std::int64_t> expected;
  for (int i = 0; i < 1000; i += 7) expected.push_back(i);
  EXPECT_EQ(firstWords(set), expected);
  EXPECT_FALSE(set.at(set.size()));
  // Every lookup still finds exactly the members left (removal moves entries of the hash index).
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(set.contains(entity(i)), i % 7 == 0) << i;
  // A removed member added again goes to the end.
  ASSERT_TRUE(set.add(entity(1)));
  EXPECT_EQ((*set.at(set.size() - 1))[0], 1);
}

// A set made in database order answers its first lookups without an index and the later ones
// with it: both must agree on members, removed members, forged check words and absent ids.
TEST(SelectionSet, LookupsInASetMadeInDatabaseOrder) {
  const auto name = [](std::int64_t id) { return NameWords{id, (id * 0x9E3779B1) & 0xFFFFFFFF}; };
  SelectionSet set;
  for (std::int64_t id = 10; id < 10010; ++id) ASSERT_TRUE(set.add(name(id)));
  for (const std::int64_t id : {10, 500, 10009}) ASSERT_TRUE(set.remove(name(id)));
  EXPECT_FALSE(set.remove(name(500))) << "removed already";
  const struct {
    const char* what;
    NameWords asked;
    bool member;
  } cases[] = {
      {"first", name(11), true},
      {"last", name(10008), true},
      {"removed first", name(10), false},
      {"removed", name(500), false},
      {"removed last", name(10009), false},
      {"forged check word", {700, name(700)[1] + 1}, false},
      {"below every id", name(9), false},
      {"above every id", name(20000), false},
  };
  // The first pass stays within the budget of lookups without an index; after the walk over
  // every member below, the index answers.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& c : cases) EXPECT_EQ(set.contains(c.asked), c.member) << c.what << ", pass " << pass;
    if (pass == 0) {
      for (std::int64_t id = 10; id < 10010; ++id)
        ASSERT_EQ(set.contains(name(id)), id != 10 && id != 500 && id != 10009) << id;
    }
  }
  EXPECT_EQ(set.size(), 9997u);
  EXPECT_EQ((*set.at(0))[0], 11);
  EXPECT_TRUE(set.add(name(500))) << "a removed member comes back, at the end";
  EXPECT_EQ((*set.at(set.size() - 1))[0], 500);
  EXPECT_FALSE(set.add(name(11)));
}

TEST(SelectionSet, RemovingTheFirstMemberRepeatedly) {
  // The idiom "take member 0, remove it" must see each member once, in order.
  SelectionSet set;
  for (int i = 0; i < 300; ++i) set.add(entity(i));
  for (int i = 0; i < 300; ++i) {
    const auto first = set.at(0);
    ASSERT_TRUE(first);
    ASSERT_EQ((*first)[0], i);
    set.remove(*first);
  }
  EXPECT_EQ(set.size(), 0u);
  EXPECT_FALSE(set.at(0));
}

// Names as a drawing makes them ({id, check word}, ids in a row), ids with gaps, and names that
// share ids but not their check word (another drawing, a forgery): each is found at its own
// slot through growth and removals, and a name never inserted is not found.
TEST(MemberIndex, FindsEachNameAndNoOther) {
  const struct {
    const char* name;
    NameWords (*make)(std::int64_t);
  } cases[] = {
      {"ids in a row", [](std::int64_t i) { return NameWords{i + 1, (std::int64_t{7} << 32) | (i * 0x9E3779B1 & 0xFFFFFFFF)}; }},
      {"ids sixteen apart", [](std::int64_t i) { return NameWords{i * 16 + 3, 0}; }},
      {"one id, many check words", [](std::int64_t i) { return NameWords{42, i}; }},
      {"two drawings, the same ids", [](std::int64_t i) { return NameWords{i / 2 + 1, (i % 2) << 32}; }},
  };
  constexpr std::int64_t kCount = 3000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemberIndex index;
    for (std::int64_t i = 0; i < kCount; ++i) ASSERT_TRUE(index.insert(c.make(i), static_cast<std::uint32_t>(i)));
    EXPECT_FALSE(index.insert(c.make(5), 99)) << "a name is held once";
    EXPECT_EQ(index.find(c.make(5)), 5u) << "and keeps its first slot";
    // Removing every third name moves later entries of their probe runs back.
    for (std::int64_t i = 0; i < kCount; i += 3) ASSERT_TRUE(index.erase(c.make(i)));
    EXPECT_FALSE(index.erase(c.make(0))) << "erased already";
    for (std::int64_t i = 0; i < kCount; ++i) {
      const auto found = index.find(c.make(i));
      if (i % 3 == 0)
        ASSERT_FALSE(found) << i;
      else
        ASSERT_EQ(found, static_cast<std::uint32_t>(i)) << i;
    }
    for (std::int64_t i = kCount; i < kCount + 100; ++i) ASSERT_FALSE(index.find(c.make(i))) << "never inserted: " << i;
    const NameWords forged = c.make(7);
    EXPECT_FALSE(index.find({forged[0], forged[1] + kCount})) << "a forged check word";
    EXPECT_FALSE(index.find({forged[0], forged[1] ^ (std::int64_t{1} << 40)})) << "another drawing's name";
    EXPECT_EQ(index.size(), static_cast<std::size_t>(kCount - (kCount + 2) / 3));
  }
}

TEST(SelectionSetTable, RefusesFreedAndForgedNames) {
  SelectionSetTable table;
  const NameWords a = table.create();
  const NameWords b = table.create();
  ASSERT_NE(table.find(a), nullptr);
  ASSERT_NE(table.find(a), table.find(b));
  EXPECT_TRUE(table.release(a));
  EXPECT_EQ(table.find(a), nullptr) << "freed";
  EXPECT_FALSE(table.release(a)) << "freed twice";
  const NameWords c = table.create(); // reuses a's slot
  EXPECT_EQ(table.find(a), nullptr) << "a stale name does not reach the new set in its slot";
  EXPECT_NE(table.find(c), nullptr);
  const NameWords forged[] = {{0, 0}, {-1, b[1]}, {b[0], b[1] + 1}, {1 << 30, b[1]}};
  for (const auto& name : forged) EXPECT_EQ(table.find(name), nullptr);
  EXPECT_EQ(table.liveCount(), 2u);
}

} // namespace
} // namespace cadhost
