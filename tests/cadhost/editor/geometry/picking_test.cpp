// Picks, windows and crossings over drawings with every kind of entity, checked against where
// ezdxf puts each entity (the *_picks.txt beside them); layers that hide objects; acdbEntMod on a
// locked layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cadhost/io/console.h"
#include "cadhost/session/session.h"
#include "cadhost/db/current.h"
#include "cadhost/db/database.h"
#include "cadhost/editor/geometry/picking.h"
#include "host/arx.h"

namespace {

using namespace cadhost;

// Holds a line of a picks file that starts with a handle. readPicks fills it in the order of the
// line: handle, type, x, y, minX, minY, maxX, maxY, exact.
struct Placed {
  std::string handle, type;
  double x = 0, y = 0;                           // a point on it
  double minX = 0, minY = 0, maxX = 0, maxY = 0; // its extents
  bool exact = false;                            // our extents match (texts and references are estimated)
};

// A miss line leaves handle empty, and the pick test turns "no hit" into an empty string too, so
// one comparison covers both kinds of point.
struct Point {
  double x = 0, y = 0;
  std::string why;
  std::string handle; // what it hits; empty: nothing
};

// A window that takes the object only when it holds all that shows of it.
struct Window {
  std::string handle;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool takes = false;
  std::string why;
};

struct Picks {
  std::vector<Placed> placed;
  std::vector<Point> points; // inside filled entities, and misses
  std::vector<Window> windows;
};

// The first word of a line decides where it goes; blank lines and those starting with # are
// skipped. A file that cannot be opened gives no lines and so empty Picks, which is why SetUp
// asserts that placed is not empty.
Picks readPicks(const std::string& drawing) {
  Picks picks;
  std::ifstream in(std::string(PICKING_FIXTURES) + "/" + drawing + "_picks.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    // For example "window 2A 0 0 10 5 1 whole" is a window from 0,0 to 10,5 that takes object 2A.
    // The reason is read as one word, so it must hold no blanks.
    if (first == "window") {
      Window w;
      // Read as a number because a stream fails on a bool written as anything but 0 or 1; here
      // every nonzero number counts as true.
      int takes = 0;
      fields >> w.handle >> w.x0 >> w.y0 >> w.x1 >> w.y1 >> takes >> w.why;
      w.takes = takes != 0;
      picks.windows.push_back(w);
      continue;
    }
    // The two kinds differ by one field: "inside 2A 5 5 fill" names the object hit, "miss 5 5 gap"
    // goes straight to the coordinates.
    if (first == "miss" || first == "inside") {
      Point m;
      if (first == "inside") fields >> m.handle;
      fields >> m.x >> m.y >> m.why;
      picks.points.push_back(m);
      continue;
    }
    // Every other first word is taken as a handle, so a new keyword must be handled above this
    // point.
    Placed p;
    p.handle = first;
    int exact = 0;
    fields >> p.type >> p.x >> p.y >> p.minX >> p.minY >> p.maxX >> p.maxY >> exact;
    p.exact = exact != 0;
    picks.placed.push_back(p);
  }
  return picks;
}

// Uses EXPECT because a fatal ASSERT cannot stand in a function that returns a value. After a
// failed load the result is null, so callers assert it before use.
std::unique_ptr<Database> load(const std::string& name) {
  LoadResult loaded = Database::load(std::string(PICKING_FIXTURES) + "/" + name);
  EXPECT_TRUE(loaded.drawing) << loaded.error;
  return std::move(loaded.drawing);
}

// The set drops order and repeats: comparisons made through it say which objects were found, not
// how often or in what order.
std::set<std::string> handles(const Database& db, const std::vector<EntityName>& names) {
  std::set<std::string> out;
  for (const auto& e : names) out.insert(db.handle(e));
  return out;
}

// Asks only whether the one handle is among what the window or crossing takes, so neighbours
// caught by the same rectangle do not disturb a test.
bool selects(const Database& db, double x0, double y0, double x1, double y1, bool crossing, const std::string& handle) {
  return handles(db, windowSelection(db, {x0, y0, 0}, {x1, y1, 0}, crossing)).contains(handle);
}

// rich.dxf (every kind, some in a coordinate system of their own), columns_r2010.dxf (text in
// columns as R2010 keeps them) and r12.dxf (what R12 knows).
class EveryKind : public ::testing::Test {
protected:
  struct Drawing {
    std::string name;
    std::unique_ptr<Database> db;
    Picks picks;
  };
  // Runs before each test, so every test gets drawings loaded afresh. A name such as "rich" stands
  // for both rich.dxf and rich_picks.txt. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    for (const char* name : {"rich", "columns_r2010", "r12"}) {
      Drawing d{name, load(std::string(name) + ".dxf"), readPicks(name)};
      ASSERT_TRUE(d.db);
      ASSERT_FALSE(d.picks.placed.empty());
      // The checks come before this move, which leaves d.db null; the move itself is needed
      // because a unique_ptr cannot be copied.
      drawings.push_back(std::move(d));
    }
  }
  std::vector<Drawing> drawings;
};

TEST_F(EveryKind, APointOnEachKindPicksIt) {
  for (const auto& [name, db, picks] : drawings)
    for (const Placed& p : picks.placed) {
      SCOPED_TRACE(name + " " + p.type + " " + p.handle);
      const auto hit = pickEntity(*db, {p.x, p.y, 0}, 0.05);
      // Must be fatal, since the next line dereferences hit. It also ends the test at the first
      // object that is not picked.
      ASSERT_TRUE(hit.has_value());
      EXPECT_EQ(db->handle(*hit), p.handle) << "picked a " << db->type(*hit);
    }
}

TEST_F(EveryKind, PointsInsideFilledKindsPickThemAndPointsOffTheGeometryPickNothing) {
  for (const auto& [name, db, picks] : drawings)
    for (const Point& m : picks.points) {
      SCOPED_TRACE(name + " " + m.why);
      const auto hit = pickEntity(*db, {m.x, m.y, 0}, 0.05);
      EXPECT_EQ(hit ? db->handle(*hit) : std::string(), m.handle) << (hit ? db->type(*hit) : "");
    }
}

TEST_F(EveryKind, WindowAndCrossingOverEverythingFindEveryModelSpaceObject) {
  for (const auto& [name, db, picks] : drawings) {
    SCOPED_TRACE(name);
    // Rays and construction lines run on without end, so no window can hold them whole, while a
    // crossing still takes them: finite is what the window must find, all what the crossing must
    // find.
    std::set<std::string> all, finite;
    for (const Placed& p : picks.placed) {
      all.insert(p.handle);
      if (p.type != "RAY" && p.type != "XLINE") finite.insert(p.handle);
    }
    EXPECT_EQ(handles(*db, windowSelection(*db, {-1000, -1000, 0}, {1000, 1000, 0}, false)), finite);
    // The corners run from upper right to lower left here, but it is the last argument that makes
    // it a crossing: the extents test passes true with corners from left to right and still
    // expects a crossing.
    EXPECT_EQ(handles(*db, windowSelection(*db, {1000, 1000, 0}, {-1000, -1000, 0}, true)), all);
  }
}

TEST_F(EveryKind, WindowsFitEachObjectsExtents) {
  for (const auto& [name, db, picks] : drawings)
    for (const Placed& p : picks.placed) {
      if (p.type == "RAY" || p.type == "XLINE") continue;
      SCOPED_TRACE(name + " " + p.type + " " + p.handle);
      const double w = p.maxX - p.minX, h = p.maxY - p.minY;
      // Estimated extents must still lie within half the size around the true ones.
      const double grow = p.exact ? 0.01 * std::max(w, h) + 1e-6 : 0.5 * std::max(w, h);
      // An exact object of 10 x 5 gets a margin of 0.1, an estimated one a margin of 5. The added
      // 1e-6 leaves a margin round a point too, whose width and height are 0.
      EXPECT_TRUE(selects(*db, p.minX - grow, p.minY - grow, p.maxX + grow, p.maxY + grow, false, p.handle));
      // The checks below need true extents and some size both ways. For a level line h is 0, so
      // shrink would be 0 and the window would be as large as the line, with no reason to miss it.
      if (!p.exact || w < 1e-6 || h < 1e-6) continue;
      // Taking the shorter side keeps the shrunken window's corners in order: 10 x 5 loses 0.05 on
      // each side.
      const double shrink = 0.01 * std::min(w, h);
      EXPECT_FALSE(selects(*db, p.minX + shrink, p.minY + shrink, p.maxX - shrink, p.maxY - shrink, false, p.handle));
      // A crossing takes it from any side it reaches into.
      EXPECT_TRUE(selects(*db, p.minX - 1, p.minY - 1, p.minX + shrink, p.maxY + 1, true, p.handle));
      EXPECT_TRUE(selects(*db, p.maxX - shrink, p.minY - 1, p.maxX + 1, p.maxY + 1, true, p.handle));
    }
}

TEST_F(EveryKind, WindowsTakeColumnsAndClippedPicturesOnlyWhole) {
  for (const auto& [name, db, picks] : drawings)
    for (const Window& w : picks.windows) {
      SCOPED_TRACE(name + " " + w.handle + " " + w.why);
      // The same rectangle is tried both ways: as a window the answer depends on whether it holds
      // the whole object, as a crossing it must take the object each time.
      EXPECT_EQ(selects(*db, w.x0, w.y0, w.x1, w.y1, false, w.handle), w.takes);
      EXPECT_TRUE(selects(*db, w.x0, w.y0, w.x1, w.y1, true, w.handle)) << "a crossing takes what it reaches";
    }
}

TEST_F(EveryKind, ACrossingAroundAPointOnEachKindTakesIt) {
  for (const auto& [name, db, picks] : drawings)
    for (const Placed& p : picks.placed) {
      SCOPED_TRACE(name + " " + p.type + " " + p.handle);
      EXPECT_TRUE(selects(*db, p.x - 0.01, p.y - 0.01, p.x + 0.01, p.y + 0.01, true, p.handle));
    }
}

// layers.dxf: one line each on a plain, a frozen, an off and a locked layer (y 0, 2, 4, 6), an
// invisible line (y 8), a reference to a block all on the frozen layer (at 20,0) and one half on
// it (at 20,4).
TEST(HiddenLayers, FrozenAndOffLayersCannotBePickedButAllAndXTakeWhatTheyShould) {
  const auto db = load("layers.dxf");
  ASSERT_TRUE(db);
  const std::vector<EntityName> entities = db->entities();
  ASSERT_EQ(entities.size(), 7u);
  std::vector<std::string> h;
  for (const auto& e : entities) h.push_back(db->handle(e));
  // The indexes follow the order of entities(). The frozen line h[1] gets no name because no
  // expectation lists it.
  const std::string &plain = h[0], &off = h[2], &locked = h[3], &invisible = h[4], &hidden = h[5], &half = h[6];
  const struct {
    const char* name;
    double y;
    std::string expected; // empty: nothing
  } picks[] = {{"plain", 0, plain}, {"frozen", 2, ""}, {"off", 4, ""}, {"locked", 6, locked}, {"invisible", 8, ""}};
  for (const auto& c : picks) {
    SCOPED_TRACE(c.name);
    const auto hit = pickEntity(*db, {5, c.y, 0}, 0.05);
    EXPECT_EQ(hit ? db->handle(*hit) : std::string(), c.expected);
  }
  EXPECT_FALSE(pickEntity(*db, {22, 0, 0}, 0.05).has_value()) << "a reference shows nothing of a frozen layer";
  // This reference has only half its block on the frozen layer, so the other half can still be
  // picked.
  EXPECT_TRUE(pickEntity(*db, {22, 5, 0}, 0.05).has_value());
  // The off line, the invisible line and the fully hidden reference are missing as well as the
  // frozen line: windows and crossings take only what shows.
  const std::set<std::string> shown{plain, locked, half};
  EXPECT_EQ(handles(*db, windowSelection(*db, {-100, -100, 0}, {100, 100, 0}, false)), shown);
  EXPECT_EQ(handles(*db, windowSelection(*db, {-100, -100, 0}, {100, 100, 0}, true)), shown);
  // ALL leaves out frozen layers only, as in a CAD program; "_X" takes everything.
  EXPECT_EQ(handles(*db, entitiesOnThawedLayers(*db)),
            (std::set<std::string>{plain, off, locked, invisible, hidden, half}));
}

// The ARX calls under test take no database argument, so a test first puts its drawing into the
// session with use().
class SessionDrawing : public ::testing::Test {
protected:
  void use(const std::string& fixture) {
    LoadResult loaded = Database::load(std::string(PICKING_FIXTURES) + "/" + fixture);
    ASSERT_TRUE(loaded.drawing) << loaded.error;
    // The session takes ownership first, and the current pointer is then read from it, because
    // loaded.drawing is null after the move.
    session().drawing = std::move(loaded.drawing);
    setCurrentDatabase(session().drawing.get());
  }
  template <typename Call>
  std::string output(Call call) {
    ::testing::internal::CaptureStdout();
    call();
    // Flushing comes before the capture ends, so that text the host still holds lands in the
    // captured string.
    flushOutput();
    return ::testing::internal::GetCapturedStdout();
  }
};

TEST_F(SessionDrawing, AllAndXAtTheSelectionPrompt) {
  use("layers.dxf");
  // In "all\n\n" the empty line ends the selection prompt; it finds 6 of the 7 objects, all but
  // the one on the frozen layer. "_X" asks nothing, so it gets no input, and finds all 7.
  const struct {
    const char* mode;
    std::string input;
    std::int32_t count;
  } cases[] = {{nullptr, "all\n\n", 6}, {"_X", "", 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    useScriptText(c.input);
    ads_name set;
    int status = 0;
    // The captured text is dropped here; wrapping the call keeps prompts out of the test's own
    // output, and status comes back through the reference.
    output([&] { status = acedSSGet(c.mode, nullptr, nullptr, nullptr, set); });
    ASSERT_EQ(status, RTNORM);
    std::int32_t length = 0;
    EXPECT_EQ(acedSSLength(set, &length), RTNORM);
    EXPECT_EQ(length, c.count);
    acedSSFree(set);
  }
}

// locked_image.dxf: an image on a locked layer at 0,0 and one on layer 0 at 20,0.
TEST_F(SessionDrawing, EntModRefusesObjectsOnLockedLayers) {
  use("locked_image.dxf");
  const std::vector<EntityName> images = drawing().entities();
  ASSERT_EQ(images.size(), 2u);
  const struct {
    const char* name;
    EntityName image;
    int status;
    bool refusedMessage;
  } cases[] = {{"locked", images[0], RTREJ, true}, {"plain", images[1], RTNORM, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole drawing as text, taken before the edit, lets the last check notice a change
    // anywhere in it, not only in the image.
    const std::string before = drawing().serialize();
    const ads_name name{c.image[0], c.image[1]};
    EntityList* list = acdbEntGet(name);
    ASSERT_NE(list, nullptr);
    // Sets the y of the image's U vector, group 11, in the list alone; the drawing can change only
    // when the list is handed to acdbEntMod.
    for (EntityList* n = list; n; n = n->rbnext)
      if (n->restype == 11) n->resval.rpoint[1] = 0.5;
    int status = 0;
    const std::string printed = output([&] { status = acdbEntMod(list); });
    // The list from acdbEntGet belongs to the caller, so it is released once acdbEntMod is done
    // with it.
    acutRelRb(list);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(printed.find("locked layer") != std::string::npos, c.refusedMessage) << printed;
    // One comparison serves both cases: the refused edit must leave the text identical, the
    // accepted one must make it differ.
    EXPECT_EQ(drawing().serialize() == before, c.refusedMessage);
  }
}

} // namespace
