// Picks where the first object within reach is the wrong answer: the nearest object wins, with a
// default tolerance from what lies around the point; block references nested deeper than they
// are followed; a light polyline of a million vertices, picked in bounded memory; objects of real
// drawings whose place only ezdxf's reading tells.
#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cadhost/session/session.h"
#include "cadhost/db/current.h"
#include "cadhost/db/database.h"
#include "cadhost/editor/geometry/picking.h"
#include "cadhost/editor/system_variables.h"

namespace {

using namespace cadhost;

std::unique_ptr<Database> load(const std::string& path) {
  LoadResult loaded = Database::load(path);
  EXPECT_TRUE(loaded.drawing) << loaded.error;
  return std::move(loaded.drawing);
}

std::string fixture(const std::string& name) { return std::string(PICKING_FIXTURES) + "/" + name; }

// Every line of a fixture list but comments, split at blanks.
std::vector<std::vector<std::string>> rows(const std::string& path) {
  std::vector<std::vector<std::string>> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::vector<std::string> row;
    for (std::string field; fields >> field;) row.push_back(field);
    out.push_back(row);
  }
  return out;
}

std::string handleOf(const Database& db, const std::optional<EntityName>& e) { return e ? db.handle(*e) : "-"; }

bool windowTakes(const Database& db, double x0, double y0, double x1, double y1, bool crossing,
                 const EntityName& entity) {
  const auto found = windowSelection(db, {x0, y0, 0}, {x1, y1, 0}, crossing);
  return std::find(found.begin(), found.end(), entity) != found.end();
}

// nearest.dxf: an image with control lines to targets in Web-Mercator metres (extents of about
// 6 450 km), an image inside a frame block, two close lines (nearest_picks.txt says where).
TEST(NearestPick, TheNearestObjectWinsWithTheToleranceOfItsNeighbourhood) {
  session().drawing = load(fixture("nearest.dxf"));
  ASSERT_TRUE(session().drawing);
  setCurrentDatabase(session().drawing.get());
  systemVariables().pickbox = 0;
  const auto cases = rows(fixture("nearest_picks.txt"));
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    ASSERT_EQ(c.size(), 4u);
    SCOPED_TRACE(c[3]);
    const Point3 at{std::stod(c[0]), std::stod(c[1]), 0};
    const auto hit = pickEntity(drawing(), at, pickTolerance(at));
    EXPECT_EQ(handleOf(drawing(), hit), c[2]) << (hit ? drawing().type(*hit) : "nothing");
  }
}

// deep_first.dxf and shallow_first.dxf: blocks D0 ... D39, D_k with a line from (0, k) to (1, k)
// and a reference to D_k+1; model space references D0 at 0,0 and D33 at 100,0, in either order.
TEST(NestedBlocks, TheDepthLimitGivesTheSameAnswerInEitherOrder) {
  for (const char* name : {"deep_first.dxf", "shallow_first.dxf"}) {
    SCOPED_TRACE(name);
    const auto db = load(fixture(name));
    ASSERT_TRUE(db);
    std::map<std::string, EntityName> byBlock;
    for (const EntityName& e : db->entities())
      if (const auto block = db->field(e, 2)) byBlock[std::get<std::string>(*block)] = e;
    ASSERT_EQ(byBlock.size(), 2u);
    const EntityName deep = byBlock.at("D0"), shallow = byBlock.at("D33");
    // D33 holds the lines 33 ... 39, all within reach from model space.
    for (const double y : {33.0, 36.0, 39.0}) {
      SCOPED_TRACE(y);
      EXPECT_EQ(pickEntity(*db, {100.5, y, 0}, 0.05), shallow);
    }
    EXPECT_TRUE(windowTakes(*db, 99, 30, 102, 40, false, shallow));
    EXPECT_TRUE(windowTakes(*db, 99, 35.5, 102, 40, true, shallow));
    EXPECT_FALSE(windowTakes(*db, 99, 33.5, 102, 40, false, shallow)) << "its line at 33 is outside";
    // From D0 the chain is cut where references are no longer followed, the same way each time.
    EXPECT_EQ(pickEntity(*db, {0.5, 10, 0}, 0.05), deep);
    EXPECT_FALSE(pickEntity(*db, {0.5, 39, 0}, 0.05).has_value());
    EXPECT_TRUE(windowTakes(*db, -1, -1, 2, 41, false, deep));
  }
}

// Peak memory above what is resident, reset before the call (Linux: clear_refs 5).
long peakGrowthKb(const std::function<void()>& call) {
  const auto status = [](const std::string& key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
      if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    return 0L;
  };
  std::ofstream reset("/proc/self/clear_refs");
  reset << "5";
  reset.close();
  // Without the reset the peak holds what came before: the growth then reads too large, never too small.
  if (!reset) std::fprintf(stderr, "the peak memory could not be reset (/proc/self/clear_refs)\n");
  const long before = status("VmRSS");
  call();
  return status("VmHWM") - before;
}

TEST(LongPolyline, APointPickWalksItInBoundedMemory) {
  // A zigzag of a million vertices, some with bulges.
  constexpr long kVertices = 1'000'000;
  std::string text = Database::createEmpty()->serialize();
  std::string entity = "  0\nLWPOLYLINE\n  5\nABC\n  8\n0\n 90\n" + std::to_string(kVertices) + "\n 70\n0\n";
  entity.reserve(static_cast<std::size_t>(kVertices) * 40);
  for (long i = 0; i < kVertices; ++i) {
    entity += " 10\n" + std::to_string(i) + "\n 20\n" + std::to_string(i % 2) + "\n";
    if (i % 7 == 0) entity += " 42\n0.5\n";
  }
  text.insert(text.find("  0\nENDSEC", text.find("ENTITIES\n")), entity);
  LoadResult loaded = Database::parse(std::move(text), "long.dxf");
  ASSERT_TRUE(loaded.drawing) << loaded.error;
  session().drawing = std::move(loaded.drawing);
  setCurrentDatabase(session().drawing.get());
  systemVariables().pickbox = 0;
  const Database& db = drawing();
  const EntityName polyline = db.entities().front();
  const struct {
    const char* name;
    Point3 at;
    bool hits;
  } cases[] = {{"on a straight segment near the end", {999'990.5, 0.5, 0}, true},
               {"far beside it", {500'001.5, 5000, 0}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<EntityName> hit;
    // With the default tolerance, as the prompt picks: the drawing's extents are walked too.
    const long growth = peakGrowthKb([&] { hit = pickEntity(db, c.at, pickTolerance(c.at)); });
    EXPECT_EQ(hit == polyline, c.hits);
    // Holding its vertices would take tens of megabytes.
    EXPECT_LT(growth, 8 * 1024) << "kB";
  }
}

// Objects of real drawings whose place only ezdxf's reading tells (drawing_windows.txt): the
// multiline texts of R2018 drawings with an embedded object, and surfaces, sections and proxies by
// their proxy graphics. A window a little larger than ezdxf's extents takes each, one a little
// smaller does not (where both measure alike: no text in the graphics).
TEST(RealDrawings, WindowsTakeObjectsWhereEzdxfPutsThem) {
  const auto cases = rows(fixture("drawing_windows.txt"));
  ASSERT_FALSE(cases.empty());
  std::map<std::string, std::unique_ptr<Database>> drawings;
  for (const auto& c : cases) {
    ASSERT_EQ(c.size(), 8u);
    SCOPED_TRACE(c[0] + " " + c[2] + " #" + c[1]);
    auto& db = drawings[c[0]];
    if (!db) db = load(std::string(TEST_DRAWINGS) + "/" + c[0]);
    ASSERT_TRUE(db);
    const auto object = db->byHandle(c[1]);
    ASSERT_TRUE(object.has_value());
    const double x0 = std::stod(c[3]), y0 = std::stod(c[4]), x1 = std::stod(c[5]), y1 = std::stod(c[6]);
    const double grow = 0.01 * std::max(x1 - x0, y1 - y0);
    EXPECT_TRUE(windowTakes(*db, x0 - grow, y0 - grow, x1 + grow, y1 + grow, false, *object));
    if (c[7] == "1" && x1 - x0 > 2 * grow && y1 - y0 > 2 * grow) {
      EXPECT_FALSE(windowTakes(*db, x0 + grow, y0 + grow, x1 - grow, y1 - grow, false, *object));
    }
  }
}

} // namespace
