// The spatial index under picks, windows, the default tolerance and the extents gives what a
// walk of every entity gives, on the fixtures of every kind and on real drawings, also after
// each kind of edit; points written in old code order are read by their codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/editor/geometry/picking.h"
#include "cadhost/editor/spatial/spatial_index.h"

namespace {

using namespace cadhost;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

std::unique_ptr<Database> load(const std::string& path) {
  LoadResult loaded = Database::load(path);
  EXPECT_TRUE(loaded.drawing) << loaded.error;
  return std::move(loaded.drawing);
}

std::set<std::string> handles(const Database& db, const std::vector<EntityName>& names) {
  std::set<std::string> out;
  for (const auto& e : names) out.insert(db.handle(e));
  return out;
}
std::string handleOf(const Database& db, const std::optional<EntityName>& e) { return e ? db.handle(*e) : "-"; }

// Points on, in and beside objects spread over the drawing, and windows round single objects,
// round parts of the drawing and round all of it, each as a window and as a crossing.
// Each probe walks the whole drawing once or twice: samples and grid keep a large drawing quick,
// and a light check (one pick, one window over everything) keeps it so under the sanitizers.
void expectIndexAgreesWithWalk(const Database& db, const std::string& where, std::size_t samples = 24, int grid = 4,
                               bool light = false) {
  SpatialIndex& index = spatialIndex(db);
  const Extents walked = currentSpaceExtents(db);
  const auto kept = index.visibleExtents();
  ASSERT_EQ(walked.empty, !kept.has_value()) << where;
  if (walked.empty) return;
  EXPECT_EQ(walked.min.x, kept->minX) << where;
  EXPECT_EQ(walked.min.y, kept->minY) << where;
  EXPECT_EQ(walked.max.x, kept->maxX) << where;
  EXPECT_EQ(walked.max.y, kept->maxY) << where;
  const double width = walked.max.x - walked.min.x, height = walked.max.y - walked.min.y;
  const double most = std::max(1e-3, std::hypot(width, height) / 1000);

  std::vector<Rectangle> boxes;
  const std::vector<EntityName> all = db.entities();
  const std::size_t step = std::max<std::size_t>(1, all.size() / samples);
  for (std::size_t k = 0; k < all.size(); k += step)
    if (const auto box = index.boxOf(all[k])) boxes.push_back(*box);
  std::vector<Point3> points;
  for (const Rectangle& b : boxes) {
    points.push_back({(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2, 0});
    if (light) break;
    points.push_back({b.minX, b.minY, 0});
    points.push_back({b.maxX + most, (b.minY + b.maxY) / 2, 0});
  }
  for (int i = 0; !light && i <= grid; ++i)
    for (int j = 0; j <= grid; ++j)
      points.push_back({walked.min.x + width * i / grid, walked.min.y + height * j / grid, 0});
  for (const Point3& p : points) {
    const double tolerance = neighbourhoodTolerance(db, p, most);
    EXPECT_EQ(tolerance, neighbourhoodToleranceByWalk(db, p, most)) << where << " at " << p.x << "," << p.y;
    EXPECT_EQ(handleOf(db, pickEntity(db, p, tolerance)), handleOf(db, pickEntityByWalk(db, p, tolerance)))
        << where << " pick at " << p.x << "," << p.y;
  }

  std::vector<Rectangle> windows{{walked.min.x - 1, walked.min.y - 1, walked.max.x + 1, walked.max.y + 1},
                                 {walked.min.x, walked.min.y, walked.min.x + width / 2, walked.min.y + height / 2},
                                 {walked.min.x + width / 3, walked.min.y + height / 3, walked.max.x, walked.max.y}};
  if (light) windows.resize(1);
  for (const Rectangle& b : boxes) {
    if (light) break;
    const double grow = std::max(b.maxX - b.minX, b.maxY - b.minY) * 0.05;
    windows.push_back({b.minX - grow, b.minY - grow, b.maxX + grow, b.maxY + grow});
    windows.push_back({b.minX + grow, b.minY + grow, b.maxX - grow, b.maxY - grow});
  }
  for (const Rectangle& w : windows)
    for (const bool crossing : {false, true}) {
      if (light && crossing) continue;
      const Point3 a{w.minX, w.minY, 0}, b{w.maxX, w.maxY, 0};
      const auto indexed = windowSelection(db, a, b, crossing);
      EXPECT_EQ(indexed, windowSelectionByWalk(db, a, b, crossing))
          << where << (crossing ? " crossing " : " window ") << w.minX << "," << w.minY << " " << w.maxX << ","
          << w.maxY;
    }
}

// The index brought up to date answers as one read anew.
void expectSameAsFreshIndex(const Database& db, const std::string& where) {
  SpatialIndex& kept = spatialIndex(db);
  SpatialIndex fresh(db);
  EXPECT_EQ(kept.size(), fresh.size()) << where;
  const auto extents = fresh.visibleExtents();
  if (!extents) return;
  const double w = extents->maxX - extents->minX, h = extents->maxY - extents->minY;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const Rectangle r{extents->minX + w * i / 3, extents->minY + h * j / 3, extents->minX + w * (i + 1) / 3,
                        extents->minY + h * (j + 1) / 3};
      EXPECT_EQ(handles(db, kept.meeting(r)), handles(db, fresh.meeting(r))) << where << " part " << i << "," << j;
    }
}

class Fixtures : public ::testing::TestWithParam<const char*> {};

TEST_P(Fixtures, IndexedPicksAndWindowsMatchTheWalk) {
  const auto db = load(std::string(PICKING_FIXTURES) + "/" + GetParam());
  ASSERT_TRUE(db);
  expectIndexAgreesWithWalk(*db, GetParam(), 200);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, Fixtures,
                         ::testing::Values("rich.dxf", "columns_r2010.dxf", "r12.dxf", "nearest.dxf", "layers.dxf",
                                           "deep_first.dxf", "shallow_first.dxf", "locked_image.dxf"));

std::vector<std::string> realDrawings() {
  std::vector<std::string> out;
  std::ifstream sources(std::string(TEST_DRAWINGS) + "/SOURCES.tsv");
  std::string line;
  std::getline(sources, line); // the column names
  while (std::getline(sources, line))
    if (const auto tab = line.find('\t'); tab != std::string::npos) out.push_back(line.substr(0, tab));
  return out;
}

class RealDrawing : public ::testing::TestWithParam<std::string> {};

TEST_P(RealDrawing, IndexedPicksAndWindowsMatchTheWalk) {
  const std::string path = std::string(TEST_DRAWINGS) + "/" + GetParam();
  LoadResult loaded = Database::load(path);
  if (!loaded.drawing) GTEST_SKIP() << loaded.error; // what cannot be opened has nothing to pick
  // Curves read at the fineness of a small window make some drawings slow to walk: under the
  // sanitizers each is checked lightly, and large ones at fewer points elsewhere.
  const bool large = loaded.drawing->entities().size() > 2000 || std::filesystem::file_size(path) > 1'000'000;
  expectIndexAgreesWithWalk(*loaded.drawing, GetParam(), large ? 1 : 10, large ? 2 : 4, kSanitized);
}

// The index's threads walk the drawing in pieces and ask the cheap paper-space question: both
// must say what the whole walk and the full answer say, at any cut of the pieces.
TEST_P(RealDrawing, PiecesOfTheWalkAndThePaperSpaceQuestionAgreeWithTheWholeOnes) {
  LoadResult loaded = Database::load(std::string(TEST_DRAWINGS) + "/" + GetParam());
  if (!loaded.drawing) GTEST_SKIP() << loaded.error;
  const Database& db = *loaded.drawing;
  const std::vector<EntityName> whole = db.entities();
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, db.entityPlaces() + 1}) {
    std::vector<EntityName> walked;
    for (std::size_t from = 0; from < db.entityPlaces(); from += piece) db.entitiesAt(from, from + piece, walked);
    EXPECT_EQ(walked, whole) << "pieces of " << piece;
  }
  for (const EntityName& e : whole) EXPECT_EQ(db.isInPaperSpace(e), db.space(e).paper) << db.handle(e);
}

INSTANTIATE_TEST_SUITE_P(FromOtherPrograms, RealDrawing, ::testing::ValuesIn(realDrawings()),
                         [](const auto& info) {
                           std::string name = std::to_string(info.index) + "_" + info.param;
                           std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                           return name;
                         });

std::optional<EntityName> firstOfType(const Database& db, std::string_view type) {
  for (const EntityName& e : db.entities())
    if (db.type(e) == type && !db.space(e).paper) return e;
  return std::nullopt;
}
std::optional<EntityName> firstInABlock(const Database& db) {
  for (const EntityName& e : db.entities())
    if (db.type(e) == "INSERT")
      if (const auto def = db.blockDefinition(std::get<std::string>(*db.field(e, 2))))
        for (const EntityName& inside : db.blockContents(*def))
          if (db.type(inside) == "LINE" || db.type(inside) == "CIRCLE") return inside;
  return std::nullopt;
}

struct Edit {
  const char* what;
  std::function<bool(Database&)> apply; // false: the drawing has nothing to apply it to
};

const Edit kEdits[] = {
    {"a line moved", [](Database& db) {
       const auto line = firstOfType(db, "LINE");
       return line && db.setField(*line, Field{10, Vector3{-500, -300, 0}});
     }},
    {"an insert turned", [](Database& db) {
       const auto insert = firstOfType(db, "INSERT");
       return insert && db.setField(*insert, Field{50, 33.0});
     }},
    {"an attribute moved", [](Database& db) {
       for (const EntityName& e : db.entities())
         if (db.type(e) == "INSERT")
           for (const EntityName& sub : db.subEntities(e))
             if (db.type(sub) == "ATTRIB") return db.setField(sub, Field{10, Vector3{900, 900, 0}});
       return false;
     }},
    {"the newest erased", [](Database& db) { return db.erase(db.entities().back()); }},
    {"a hatch erased", [](Database& db) {
       const auto hatch = firstOfType(db, "HATCH");
       return hatch && db.erase(*hatch);
     }},
    {"everything copied away", [](Database& db) {
       const auto all = db.entities();
       return !db.copy(all, Vector3{1000, 40, 0}).empty();
     }},
    {"a copy in place", [](Database& db) { return db.copy(db.entities().front()).has_value(); }},
    {"a line made far out", [](Database& db) {
       const Field fields[] = {{0, std::string("LINE")}, {10, Vector3{5000, 5000, 0}}, {11, Vector3{5010, 5003, 0}}};
       return db.makeEntity(fields).has_value();
     }},
    {"a layer frozen", [](Database& db) {
       const auto line = firstOfType(db, "LINE");
       return line && db.setLayerFlags(db.layerOf(*line), 1);
     }},
    {"what a block draws moved", [](Database& db) {
       const auto inside = firstInABlock(db);
       return inside && db.setField(*inside, Field{10, Vector3{-70, 80, 0}});
     }},
};

TEST(IndexAfterEdits, EachEditLeavesItAsTheWalkAndAsAFreshIndex) {
  for (const Edit& edit : kEdits)
    for (const char* name : {"rich.dxf", "r12.dxf"}) {
      const auto db = load(std::string(PICKING_FIXTURES) + "/" + name);
      ASSERT_TRUE(db);
      spatialIndex(*db); // made before the edit: the edit must reach it
      (void)pickEntity(*db, {0, 0, 0}, 1);
      const std::string where = std::string(edit.what) + " in " + name;
      if (!edit.apply(*db)) continue;
      expectIndexAgreesWithWalk(*db, where, 12, 3);
      expectSameAsFreshIndex(*db, where);
    }
}

// U and REDO put records back without the edits' own paths: the index follows them too.
TEST(IndexAfterEdits, UndoAndRedoOfEachEditLeaveItAsTheWalk) {
  for (const Edit& edit : kEdits)
    for (const char* name : {"rich.dxf", "r12.dxf"}) {
      const auto db = load(std::string(PICKING_FIXTURES) + "/" + name);
      ASSERT_TRUE(db);
      spatialIndex(*db);
      (void)pickEntity(*db, {0, 0, 0}, 1);
      const std::string where = std::string(edit.what) + " in " + name;
      const bool outermost = db->beginStep();
      const bool applied = edit.apply(*db);
      db->endStep(outermost, true, edit.what, 50);
      if (!applied) continue;
      ASSERT_EQ(db->undo(1).size(), 1u) << where;
      expectIndexAgreesWithWalk(*db, where + ", undone", 12, 3);
      expectSameAsFreshIndex(*db, where + ", undone");
      ASSERT_EQ(db->redo(1).size(), 1u) << where;
      expectIndexAgreesWithWalk(*db, where + ", redone", 12, 3);
      expectSameAsFreshIndex(*db, where + ", redone");
    }
}

// What an edit took out of the index: the boxes that its objects had before, each once, and the
// handle an erased one had; nothing is known where the index was read anew.
TEST(IndexAfterEdits, TheBoxesAnEditTookOutAreThoseItsObjectsHadBefore) {
  std::size_t checked = 0;
  for (const Edit& edit : kEdits) {
    const auto db = load(std::string(PICKING_FIXTURES) + "/rich.dxf");
    ASSERT_TRUE(db);
    SpatialIndex& index = spatialIndex(*db);
    const Database::Revision before = db->revision();
    std::map<std::int64_t, std::pair<Rectangle, std::string>> had;
    for (const EntityName& e : db->entities())
      if (const auto box = index.boxOf(e)) had.emplace(e[0], std::pair{*box, db->handle(e)});
    if (!edit.apply(*db)) continue;
    const auto changes = db->changedSince(before);
    ASSERT_TRUE(changes) << edit.what;
    spatialIndex(*db);
    const auto taken = index.boxesTakenOutSince(before);
    ASSERT_EQ(taken.has_value(), !changes->definitions) << edit.what;
    if (!taken) continue;
    std::map<std::int64_t, Rectangle> found;
    for (const auto& [e, box] : *taken) EXPECT_TRUE(found.emplace(e[0], box).second) << edit.what;
    std::size_t expected = 0;
    for (const EntityName& e : changes->entities) {
      const auto old = had.find(e[0]);
      if (old == had.end()) continue;
      ++expected;
      const auto at = found.find(e[0]);
      ASSERT_NE(at, found.end()) << edit.what << " " << old->second.second;
      const Rectangle& a = at->second;
      const Rectangle& b = old->second.first;
      EXPECT_TRUE(a.minX == b.minX && a.minY == b.minY && a.maxX == b.maxX && a.maxY == b.maxY) << edit.what;
      EXPECT_EQ(db->handleErasedToo(e), old->second.second) << edit.what;
    }
    EXPECT_EQ(found.size(), expected) << edit.what;
    EXPECT_TRUE(index.boxesTakenOutSince(db->revision())->empty()) << edit.what;
    checked += expected;
  }
  EXPECT_GT(checked, 0u); // the edits reached objects that the index held
}

// A drawing too large for one thread to read its boxes (lines, arcs, texts, inserts, hatches,
// some in paper space): read at once, read meanwhile on other threads, or left unread until
// asked, the index holds each model-space object once and answers as the walk does.
std::string largeDrawing(long count) {
  std::string text = Database::createEmpty()->serialize();
  std::string entities;
  long handle = 0x1000;
  const auto head = [&](const char* type, bool paper) {
    char h[32];
    std::snprintf(h, sizeof h, "%lX", handle++);
    entities += std::string("  0\n") + type + "\n  5\n" + h + "\n  8\n0\n" + (paper ? " 67\n1\n" : "");
  };
  const long side = static_cast<long>(std::sqrt(static_cast<double>(count))) + 1;
  for (long i = 0; i < count; ++i) {
    const std::string x = std::to_string((i % side) * 10 + 1), y = std::to_string((i / side) * 10 + 1);
    const std::string x2 = std::to_string((i % side) * 10 + 5);
    switch (i % 5) {
    case 0: head("LINE", i % 97 == 0); entities += " 10\n" + x + "\n 20\n" + y + "\n 11\n" + x2 + "\n 21\n" + y + "\n"; break;
    case 1: head("ARC", false); entities += " 10\n" + x + "\n 20\n" + y + "\n 40\n2.0\n 50\n10.0\n 51\n200.0\n"; break;
    case 2: head("TEXT", false); entities += " 10\n" + x + "\n 20\n" + y + "\n 40\n1.0\n  1\nT\n"; break;
    case 3: head("INSERT", false); entities += "  2\nPART\n 10\n" + x + "\n 20\n" + y + "\n 50\n30.0\n"; break;
    default:
      head("HATCH", false);
      entities += " 10\n0.0\n 20\n0.0\n 30\n0.0\n210\n0.0\n220\n0.0\n230\n1.0\n  2\nSOLID\n 70\n1\n 71\n0\n 91\n1\n"
                  " 92\n3\n 72\n1\n 73\n1\n 93\n3\n 10\n" + x + "\n 20\n" + y + "\n 42\n0.5\n 10\n" + x2 + "\n 20\n" + y +
                  "\n 42\n0.0\n 10\n" + x + "\n 20\n" + x2 + "\n 42\n0.0\n 97\n0\n 75\n0\n 76\n1\n 98\n0\n";
    }
  }
  text.insert(text.find("  0\nENDSEC", text.find("BLOCKS\n")),
              "  0\nBLOCK\n  5\nF00\n  8\n0\n  2\nPART\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\nPART\n"
              "  0\nLINE\n  5\nF02\n  8\n0\n 10\n0.0\n 20\n0.0\n 11\n3.0\n 21\n1.0\n"
              "  0\nCIRCLE\n  5\nF03\n  8\n0\n 10\n1.0\n 20\n1.0\n 40\n0.5\n"
              "  0\nENDBLK\n  5\nF01\n  8\n0\n");
  text.insert(text.find("  0\nENDSEC", text.find("ENTITIES\n")), entities);
  return text;
}

TEST(LargeDrawing, ReadAtOnceMeanwhileOrWhenAskedTheIndexHoldsEachObjectOnceAsTheWalk) {
  const std::string text = largeDrawing(40'000);
  const struct {
    const char* how;
    bool deferred, meanwhile;
  } cases[] = {{"read at once", false, false}, {"read meanwhile", true, true}, {"read when asked", true, false}};
  for (const auto& c : cases) {
    auto loaded = Database::parse(text, "large.dxf");
    ASSERT_TRUE(loaded.drawing) << loaded.error;
    const Database& db = *loaded.drawing;
    if (c.deferred) deferSpatialIndex(db);
    if (c.meanwhile) readSpatialIndexMeanwhile(db);
    settleSpatialIndex(db);
    SpatialIndex& index = spatialIndex(db);
    std::size_t model = 0;
    for (const EntityName& e : db.entities()) model += !db.space(e).paper;
    EXPECT_EQ(index.size(), model) << c.how;
    const auto extents = index.visibleExtents();
    ASSERT_TRUE(extents) << c.how;
    const std::vector<EntityName> all = index.meeting(*extents);
    EXPECT_EQ(handles(db, all).size(), model) << c.how;
    EXPECT_EQ(all.size(), model) << c.how;
    expectIndexAgreesWithWalk(db, c.how, 1, 0, true); // each probe walks every object: a few
  }
}

// So many objects made and erased since the tree was packed that it is packed anew from the
// index's own boxes, without the erased ones.
TEST(LargeDrawing, PackedAnewAfterManyEditsItAnswersAsAFreshIndexAndAsTheWalk) {
  auto loaded = Database::parse(largeDrawing(40'000), "large.dxf");
  ASSERT_TRUE(loaded.drawing) << loaded.error;
  Database& db = *loaded.drawing;
  spatialIndex(db);
  const std::vector<EntityName> all = db.entities();
  for (std::size_t k = 0; k < all.size(); k += 7) ASSERT_TRUE(db.erase(all[k]));
  const std::vector<EntityName> left = db.entities();
  const std::vector<EntityName> some(left.begin(), left.begin() + 12'000);
  const auto copies = db.copy(some, Vector3{3, 5000, 0});
  ASSERT_EQ(copies.copied(), some.size());
  expectSameAsFreshIndex(db, "packed anew");
  expectIndexAgreesWithWalk(db, "packed anew", 1, 0, true);
}

// A LINE from (1,2) to (5,6) written as an old drawing writes it: 10 11 20 21 30 31.
constexpr const char* kOldOrder = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1003\n  0\nENDSEC\n"
                                  "  0\nSECTION\n  2\nENTITIES\n"
                                  "  0\nLINE\n  8\n0\n 10\n1.0\n 11\n5.0\n 20\n2.0\n 21\n6.0\n 30\n0.0\n 31\n0.0\n"
                                  "  0\nENDSEC\n  0\nEOF\n";

TEST(OldCodeOrder, PicksAndWindowsReadEachCoordinateByItsCode) {
  auto loaded = Database::parse(kOldOrder, "old.dxf");
  ASSERT_TRUE(loaded.drawing) << loaded.error;
  const Database& db = *loaded.drawing;
  struct Case {
    const char* why;
    Point3 a, b;
    bool crossing, takes;
  };
  const Case windows[] = {
      {"a window round the whole line", {0, 1, 0}, {6, 7, 0}, false, true},
      {"a window round its lower half", {0, 1, 0}, {6, 4, 0}, false, false},
      {"a crossing through its lower half", {0, 1, 0}, {6, 4, 0}, true, true},
      {"a crossing along y = 0", {0, -1, 0}, {6, 1, 0}, true, false},
  };
  for (const Case& c : windows) {
    EXPECT_EQ(windowSelection(db, c.a, c.b, c.crossing).size(), c.takes ? 1u : 0u) << c.why;
    EXPECT_EQ(windowSelectionByWalk(db, c.a, c.b, c.crossing).size(), c.takes ? 1u : 0u) << c.why;
  }
  EXPECT_TRUE(pickEntity(db, {3, 4, 0}, 0.01)) << "its middle";
  EXPECT_FALSE(pickEntity(db, {3, 0, 0}, 0.01)) << "below it, where x alone would put it";
  // What the fields hand out stays as the file has it.
  const auto fields = db.fields(db.entities().front());
  ASSERT_GE(fields.size(), 3u);
  EXPECT_EQ(fields[1].code, 10);
  EXPECT_EQ(fields[2].code, 11);
}

} // namespace

// Each way an entity says it is on paper, one LINE each, the expected answer in its layer's name.
constexpr const char* kSpaces = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
                                "  0\nSECTION\n  2\nENTITIES\n"
                                "  0\nLINE\n  5\nA1\n  8\nmodel\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n"
                                "  0\nLINE\n  5\nA2\n  8\npaper\n 67\n1\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n"
                                "  0\nLINE\n  5\nA3\n  8\nmodel\n 67\n0\n410\nMODEL\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n"
                                "  0\nLINE\n  5\nA4\n  8\npaper\n410\nLayout1\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n"
                                "  0\nLINE\n  5\nA5\n  8\nmodel\n410\nModel\n410\nLayout2\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n"
                                "  0\nLINE\n  5\nA6\n  8\npaper\n410\nLayout2\n410\nModel\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n"
                                "  0\nENDSEC\n  0\nEOF\n";

TEST(PaperSpaceQuestion, AnswersAsTheFullSpaceForEachWayOfSayingIt) {
  auto loaded = Database::parse(kSpaces, "spaces.dxf");
  ASSERT_TRUE(loaded.drawing) << loaded.error;
  const Database& db = *loaded.drawing;
  ASSERT_EQ(db.entities().size(), 6u);
  for (const EntityName& e : db.entities()) {
    EXPECT_EQ(db.isInPaperSpace(e), db.layerOf(e) == "paper") << db.handle(e);
    EXPECT_EQ(db.isInPaperSpace(e), db.space(e).paper) << db.handle(e);
  }
}
