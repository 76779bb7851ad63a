// Whether one entity's data counts as a copy of another's.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "commands/entity_compare.h"

namespace {

// A small entity list built in a vector: nodes are chained in order.
struct ListBuilder {
  // rbnext stays null while the list grows, because a push_back may move the nodes and leave
  // earlier pointers dangling; list() sets the links at the end.
  std::vector<EntityList> nodes;
  std::vector<std::vector<char>> texts;
  // Runs parallel to texts: texts[t] belongs to nodes[textNodes[t]]. For image() below the three
  // texts sit at nodes 1, 2 and 4.
  std::vector<std::size_t> textNodes; // which nodes hold the texts, in order

  ListBuilder& name(short code, std::int64_t id) {
    EntityList node{};
    node.restype = code;
    node.resval.rlname[0] = id;
    node.resval.rlname[1] = 0;
    nodes.push_back(node);
    return *this;
  }
  ListBuilder& text(short code, const char* value) {
    // The + 1 takes the terminating zero along, so that data() can serve as a C string.
    texts.emplace_back(value, value + std::strlen(value) + 1);
    EntityList node{};
    node.restype = code;
    textNodes.push_back(nodes.size());
    nodes.push_back(node);
    return *this;
  }
  ListBuilder& point(short code, double x, double y, double z) {
    EntityList node{};
    node.restype = code;
    node.resval.rpoint[0] = x;
    node.resval.rpoint[1] = y;
    node.resval.rpoint[2] = z;
    nodes.push_back(node);
    return *this;
  }
  ListBuilder& integer(short code, short value) {
    EntityList node{};
    node.restype = code;
    node.resval.rint = value;
    nodes.push_back(node);
    return *this;
  }
  // Sets every pointer anew on each call, so call it after the last change and again on a copied
  // builder, whose nodes would otherwise still point into the builder it came from. The result
  // stays good only while this builder lives unchanged. An empty builder gives null.
  const EntityList* list() {
    for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i].rbnext = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
    for (std::size_t t = 0; t < textNodes.size(); ++t) nodes[textNodes[t]].resval.rstring = texts[t].data();
    return nodes.empty() ? nullptr : nodes.data();
  }
};

// The tests below change nodes by index, so the order here matters: 0 to 4 are the groups -1, 0,
// 5, 330 and 8, 5 to 8 the points 10 to 13, then 9 is group 340, 10 is group 70 and 11 is group
// 360.
ListBuilder image(std::int64_t entity, const char* handle, std::int64_t reactor, const char* layer) {
  ListBuilder b;
  b.name(-1, entity).text(0, "IMAGE").text(5, handle).name(330, 1).text(8, layer);
  b.point(10, 1, 2, 0).point(11, 0.5, 0, 0).point(12, 0, 0.5, 0).point(13, 100, 50, 0);
  b.name(340, 7).integer(70, 7).name(360, reactor);
  return b;
}

// Three groups differ here and must not count: -1 (100 and 101), 5 ("2A" and "2B") and 360 (200
// and 201).
TEST(SameEntityData, CopyDiffersOnlyInWhatItGetsAnew) {
  ListBuilder original = image(100, "2A", 200, "0");
  ListBuilder copy = image(101, "2B", 201, "0");
  EXPECT_TRUE(sameEntityData(original.list(), copy.list()));
  EXPECT_EQ(entityFingerprint(original.list()), entityFingerprint(copy.list()));
}

// Reactors and an extension dictionary belong to the original; a copy has its own or none, and
// a boundary copied with its hatch is named by the copy.
TEST(SameEntityData, GroupsAndTranslatedReferencesDoNotCount) {
  // The original has 14 nodes and the copy 8: two groups of three nodes each, from one 102 to the
  // next, are missing. A comparison by position would therefore fail. Behind them the second 330
  // (50 and 51) and the 1005 ("2C" and "3C") differ as well, and no names of copies are passed to
  // explain it.
  ListBuilder original, copy;
  original.name(-1, 100).text(0, "HATCH").text(5, "2A").text(102, "{ACAD_REACTORS").name(330, 9).text(102, "}");
  original.text(102, "{ACAD_XDICTIONARY").name(360, 10).text(102, "}").name(330, 1).text(8, "0");
  original.name(330, 50).text(1005, "2C").integer(70, 1);
  copy.name(-1, 101).text(0, "HATCH").text(5, "3A").name(330, 1).text(8, "0");
  copy.name(330, 51).text(1005, "3C").integer(70, 1);
  EXPECT_TRUE(sameEntityData(original.list(), copy.list()));
  EXPECT_EQ(entityFingerprint(original.list()), entityFingerprint(copy.list()));
}

// Each case starts from a list that would pass as a copy and changes one thing, so a wrong result
// points to that one group.
TEST(SameEntityData, AnyOtherDifferenceCounts) {
  struct Case {
    const char* what;
    ListBuilder other;
  };
  ListBuilder shorter = image(101, "2B", 201, "0");
  // Node 10 lies behind the last text, at node 4, so the indices in textNodes still fit after the
  // erase.
  shorter.nodes.erase(shorter.nodes.begin() + 10); // the display flags
  ListBuilder moved = image(101, "2B", 201, "0");
  // Even a z of 1e-9 instead of 0 counts: points are compared without a tolerance.
  moved.nodes[5].resval.rpoint[2] = 1e-9;
  ListBuilder otherDefinition = image(101, "2B", 201, "0");
  otherDefinition.nodes[9].resval.rlname[0] = 8;
  ListBuilder otherFlags = image(101, "2B", 201, "0");
  otherFlags.nodes[10].resval.rint = 15;
  Case cases[] = {
      {"layer", image(101, "2B", 201, "locked")},
      {"one node less", shorter},
      {"insertion point", moved},
      {"image definition", otherDefinition},
      {"display flags", otherFlags},
  };
  for (Case& c : cases) {
    ListBuilder original = image(100, "2A", 200, "0");
    EXPECT_FALSE(sameEntityData(original.list(), c.other.list())) << c.what;
    // Asked both ways round, because either list may be the one that ends first, as with the
    // missing node.
    EXPECT_FALSE(sameEntityData(c.other.list(), original.list())) << c.what;
  }
}

// A leader copied with its annotation names the annotation's copy; without the names of the
// copies, or where the original names a copy too, the references differ.
TEST(SameEntityData, AReferenceToACopyStandsForTheOriginals) {
  const auto leader = [](std::int64_t entity, std::int64_t annotation) {
    ListBuilder b;
    b.name(-1, entity).text(0, "LEADER").name(330, 1).text(8, "0").point(10, 0, 0, 0).name(340, annotation);
    return b;
  };
  // Each name is a pair like rlname, with the second half 0 as name() sets it. 101 is the copied
  // leader itself, 102 the copy of its annotation.
  const CopyNames copies = {{101, 0}, {102, 0}};
  struct Case {
    const char* what;
    std::int64_t originalNames, copyNames;
    const CopyNames* known;
    bool same;
  };
  // A differing 340 is accepted only if the copy's side is a known copy and the original's is not.
  // 50 against 102 passes; 50 against 60 fails because 60 is not in the set, and 101 against 102
  // fails because the original already names a copy.
  const Case cases[] = {
      {"the annotation's copy", 50, 102, &copies, true},
      {"the annotation's copy, copies unknown", 50, 102, nullptr, false},
      {"an entity that is no copy", 50, 60, &copies, false},
      {"both name copies, not the same", 101, 102, &copies, false},
  };
  for (const Case& c : cases) {
    ListBuilder original = leader(100, c.originalNames);
    ListBuilder copy = leader(101, c.copyNames);
    EXPECT_EQ(sameEntityData(original.list(), copy.list(), c.known), c.same) << c.what;
    // The fingerprints agree even in the cases where the entities differ, so the 340 reference
    // must stay out of the hash. Equal fingerprints only make a candidate; sameEntityData decides.
    EXPECT_EQ(entityFingerprint(original.list()), entityFingerprint(copy.list())) << c.what;
  }
}

// 0.0 and -0.0 compare equal but differ in the sign bit. Hashing the raw bytes would give two
// equal entities different fingerprints, and a search by fingerprint would miss the match.
TEST(SameEntityData, NegativeZeroHashesLikeZero) {
  ListBuilder a, b;
  a.text(0, "LINE").point(10, 0.0, 1, 0);
  b.text(0, "LINE").point(10, -0.0, 1, 0);
  EXPECT_TRUE(sameEntityData(a.list(), b.list()));
  EXPECT_EQ(entityFingerprint(a.list()), entityFingerprint(b.list()));
}

} // namespace
