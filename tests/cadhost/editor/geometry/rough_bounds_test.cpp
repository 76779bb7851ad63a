// The rough boxes that let picks pass over far objects must hold each object's whole shape, or a
// pick near its edge would miss it; and the default pick tolerance follows every change of the
// drawing it was worked out from.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cadhost/session/session.h"
#include "cadhost/db/current.h"
#include "cadhost/db/database.h"
#include "cadhost/editor/geometry/entity_shapes.h"
#include "cadhost/editor/geometry/picking.h"
#include "cadhost/editor/geometry/rough_bounds.h"
#include "cadhost/editor/geometry/tag_reals.h"
#include "cadhost/dxf/numbers.h"
#include "cadhost/editor/system_variables.h"

namespace {

using namespace cadhost;

// Builds a drawing from raw DXF records. The text must start with a "  0" group and end with a
// line break, since it is pasted between existing lines.
std::unique_ptr<Database> drawingWith(const std::string& entities) {
  std::string text = Database::createEmpty()->serialize();
  // The search for ENDSEC starts at ENTITIES, or it would stop at the end of an earlier section.
  // Inserting before its "  0" line keeps the new records inside the section.
  text.insert(text.find("  0\nENDSEC", text.find("ENTITIES\n")), entities);
  LoadResult loaded = Database::parse(std::move(text), "bounds.dxf");
  EXPECT_TRUE(loaded.drawing) << loaded.error;
  return std::move(loaded.drawing);
}

// Every entity of the drawing with a rough box has a shape (fine chords, wide corners), inside it;
// plain extents are the shape's, to the last bit.
void expectBoxesHoldShapes(const Database& db, const std::string& what) {
  ShapeReader reader(db, 1e-6);
  for (const EntityName& e : db.entities()) {
    const auto box = roughBounds(db.type(e), db.tags(e));
    // Objects without a box are passed over, so a caller that expects one must check for it
    // itself.
    if (!box) continue;
    const Extents shape = extentsOf(reader.shapeOf(e));
    EXPECT_FALSE(shape.empty) << what << ": " << db.type(e) << " #" << db.handle(e);
    if (shape.empty) continue;
    // The walk over a light polyline's segments comes to the same extents as its shape.
    const Extents walked = reader.shapeExtents(e);
    EXPECT_TRUE(walked.min == shape.min && walked.max == shape.max && !walked.empty)
        << what << ": walked extents of " << db.type(e) << " #" << db.handle(e);
    if (const auto plain = plainExtents(db.type(e), db.tags(e))) {
      EXPECT_TRUE(plain->min == shape.min && plain->max == shape.max && !plain->empty)
          << what << ": extents of " << db.type(e) << " #" << db.handle(e);
      // A line's or point's box is its extents: the search of the drawing's extents stops at the
      // first of many that end on one border only so.
      if (db.type(e) != "CIRCLE") {
        // Circles are left out because their box may be wider than their extents; for them only
        // the containment check below applies.
        EXPECT_TRUE(box->minX == plain->min.x && box->minY == plain->min.y && box->maxX == plain->max.x &&
                    box->maxY == plain->max.y)
            << what << ": box of " << db.type(e) << " #" << db.handle(e);
      }
    }
    EXPECT_TRUE(box->minX <= shape.min.x && box->minY <= shape.min.y && box->maxX >= shape.max.x &&
                box->maxY >= shape.max.y)
        << what << ": " << db.type(e) << " #" << db.handle(e) << " box " << box->minX << "," << box->minY << " "
        << box->maxX << "," << box->maxY << " shape " << shape.min.x << "," << shape.min.y << " " << shape.max.x
        << "," << shape.max.y;
  }
}

// Picks, windows and crossings over random places take what the shapes alone take.
void expectSameAsShapes(const Database& db, const std::string& what) {
  // Repeats picks, windows and crossings by testing every shape in turn, without any boxes, and
  // expects the same answers from the real functions.
  const Extents all = currentSpaceExtents(db);
  ASSERT_FALSE(all.empty) << what;
  const double size = std::max(all.max.x - all.min.x, all.max.y - all.min.y);
  // The fixed seed repeats the same places on each run, so a failure named by its number i can be
  // found again.
  std::mt19937_64 random(3);
  // Places reach a quarter of the drawing's size beyond its extents, so some fall outside: a
  // drawing of 100 x 40 is probed from 25 units left of it to 25 units right.
  std::uniform_real_distribution<double> x(all.min.x - size / 4, all.max.x + size / 4);
  std::uniform_real_distribution<double> y(all.min.y - size / 4, all.max.y + size / 4);
  // For a drawing of size 100, window sides run from 0.1 to 60 units and pick tolerances from
  // 0.005 to 3.
  std::uniform_real_distribution<double> share(0.001, 0.6);
  for (int i = 0; i < 300; ++i) {
    const Point3 a{x(random), y(random), 0};
    // The shares are positive, so a is the lower left corner and b the upper right, and the
    // rectangle below needs no sorting.
    const Point3 b{a.x + share(random) * size, a.y + share(random) * size, 0};
    const double tolerance = share(random) * size / 20;
    const Rectangle r{a.x, a.y, b.x, b.y};
    // How finely curves are cut depends on the question, so there are two readers: a
    // ten-thousandth of the longer side for windows (0.005 for 50 x 20) and a quarter of the
    // tolerance for picks.
    ShapeReader windows(db, std::max(r.maxX - r.minX, r.maxY - r.minY) * 1e-4), picks(db, tolerance / 4);
    std::vector<EntityName> inside, crossing;
    std::optional<EntityName> hit;
    // Starting at the tolerance with <= below lets an object exactly that far away count. With
    // distances 0.5, 0.2 and 0.2 inside the tolerance, the third object wins.
    double nearest = tolerance;
    for (const EntityName& e : db.entities()) {
      if (!inCurrentSpace(db, e) || windows.hidden(e)) continue;
      const Shape shape = windows.shapeOf(e);
      if (insideRectangle(shape, r)) inside.push_back(e);
      // An object wholly inside may meet no edge of the rectangle, so a crossing has to ask both
      // questions.
      if (insideRectangle(shape, r) || meetsRectangle(shape, r)) crossing.push_back(e);
      // The nearest wins, the newer among equals.
      if (const double d = distanceTo(picks.shapeOf(e), a.x, a.y); d <= nearest) {
        hit = e;
        nearest = d;
      }
    }
    // These compare lists, not sets: the selection must also come in the order of entities().
    EXPECT_EQ(windowSelection(db, a, b, false), inside) << what << ", window " << i;
    EXPECT_EQ(windowSelection(db, a, b, true), crossing) << what << ", crossing " << i;
    EXPECT_EQ(pickEntity(db, a, tolerance), hit) << what << ", pick " << i;
  }
}

TEST(RoughBounds, HoldTheShapeOfEveryKindTheyKnow) {
  // With this extrusion the entity's own x axis points the other way, so the arc given at 3,4 lies
  // round -3,4 in the drawing. A box made from the raw coordinates would miss it.
  const std::string down = "210\n0.0\n220\n0.0\n230\n-1.0\n";
  // Not of unit length, and leaning both ways, so an arc drawn with it appears from above as part
  // of an ellipse.
  const std::string tilted = "210\n0.3\n220\n-0.5\n230\n0.8\n";
  // The start shared by all text cases; each adds its string and, where needed, its rotation,
  // width, alignment or extrusion.
  const std::string text = "  0\nTEXT\n  8\n0\n 10\n5.0\n 20\n2.0\n 30\n0.0\n 40\n0.5\n";
  // Several cases reach far beyond their given points. In the first polyline the bulge 3.5 on the
  // side from 0,0 to 4,0 gives an arc 3.5 times half the chord deep, so it reaches down to y -7
  // even before its width is added.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"line", "  0\nLINE\n  8\n0\n 10\n1.0\n 20\n2.0\n 30\n0.0\n 11\n-3.0\n 21\n7.5\n 31\n0.0\n"},
      {"point", "  0\nPOINT\n  8\n0\n 10\n-4.0\n 20\n2.5\n 30\n0.0\n"},
      {"circle", "  0\nCIRCLE\n  8\n0\n 10\n3.0\n 20\n4.0\n 30\n0.0\n 40\n2.5\n"},
      {"arc, extrusion down", "  0\nARC\n  8\n0\n 10\n3.0\n 20\n4.0\n 30\n1.0\n 40\n2.0\n" + down +
                                  " 50\n10.0\n 51\n200.0\n"},
      {"arc, tilted", "  0\nARC\n  8\n0\n 10\n3.0\n 20\n4.0\n 30\n5.0\n 40\n2.0\n" + tilted + " 50\n300.0\n 51\n80.0\n"},
      {"polyline, major arcs and widths",
       "  0\nLWPOLYLINE\n  8\n0\n 90\n3\n 70\n1\n 43\n0.4\n 10\n0.0\n 20\n0.0\n 42\n3.5\n 10\n4.0\n 20\n0.0\n 40\n1.0\n"
       " 41\n0.2\n 10\n4.0\n 20\n3.0\n 42\n-0.7\n"},
      {"polyline, extrusion and elevation",
       "  0\nLWPOLYLINE\n  8\n0\n 90\n2\n 70\n0\n 38\n6.0\n 10\n1.0\n 20\n1.0\n 42\n-2.0\n 10\n5.0\n 20\n2.0\n" + tilted},
      {"polyline, one vertex", "  0\nLWPOLYLINE\n  8\n0\n 90\n1\n 70\n0\n 43\n2.0\n 10\n1.0\n 20\n1.0\n"},
      {"text", text + "  1\nAbc\n 50\n30.0\n"},
      {"text, wide and backwards", text + "  1\nLonger text\n 41\n2.5\n 71\n6\n"},
      {"text, right of its alignment point", text + "  1\nRight\n 72\n2\n 11\n-1.0\n 21\n-1.0\n 31\n0.0\n 73\n3\n"},
      {"text, aligned between points", text + "  1\nA\n 72\n3\n 11\n15.0\n 21\n9.0\n 31\n0.0\n"},
      {"text, fitted between points", text + "  1\nAB\n 72\n5\n 11\n1.0\n 21\n-6.0\n 31\n0.0\n"},
      {"text, accents, extrusion down", text + "  1\n\\U+00E9t\\U+00E9\n 72\n4\n 11\n2.0\n 21\n2.0\n 31\n0.0\n" + down},
  };
  std::string every;
  for (const auto& [what, entity] : cases) {
    const auto db = drawingWith(entity);
    // One record must give one object; a record dropped in parsing would otherwise leave nothing
    // to check.
    ASSERT_EQ(db->entities().size(), 1u) << what;
    // Needed because expectBoxesHoldShapes skips objects without a box and would pass without
    // having checked anything.
    EXPECT_TRUE(roughBounds(db->type(db->entities()[0]), db->tags(db->entities()[0]))) << what;
    expectBoxesHoldShapes(*db, what);
    every += entity;
  }
  // All cases together in one drawing make objects compete for the same picks and windows. The
  // temporary drawing lives until the call returns.
  expectSameAsShapes(*drawingWith(every), "every case");
}

// Here the boxes meet records as files hold them, and layers.dxf adds frozen, off and invisible
// objects that the selections must pass over.
TEST(RoughBounds, HoldTheShapesOfDrawingsFromOtherPrograms) {
  for (const char* name : {"rich.dxf", "r12.dxf", "layers.dxf"}) {
    LoadResult loaded = Database::load(std::string(PICKING_FIXTURES) + "/" + name);
    ASSERT_TRUE(loaded.drawing) << loaded.error;
    expectBoxesHoldShapes(*loaded.drawing, name);
    expectSameAsShapes(*loaded.drawing, name);
  }
}

// The records are a line without its first y, an invisible point, a circle of radius 0 and a kind
// without a rough box. Each must give no box rather than a wrong one, so that the shape decides.
TEST(RoughBounds, LeaveRecordsTheyCannotReadPlainlyToTheShape) {
  const auto db = drawingWith("  0\nLINE\n  8\n0\n 10\n1.0\n 11\n2.0\n 21\n2.0\n"
                              "  0\nPOINT\n  8\n0\n 60\n1\n 10\n1.0\n 20\n1.0\n"
                              "  0\nCIRCLE\n  8\n0\n 10\n1.0\n 20\n1.0\n 40\n0.0\n"
                              "  0\nHATCH\n  8\n0\n 10\n0.0\n 20\n0.0\n");
  for (const EntityName& e : db->entities()) EXPECT_FALSE(roughBounds(db->type(e), db->tags(e))) << db->type(e);
}

// A real read in place is the one the decoded fields read, to the bit: plain decimals, and the
// texts left to the general reader (blanks, signs, exponents, too many digits, no number).
TEST(TagReals, ReadAsTheDecodedFieldsReadThem) {
  // Some entries sit at the limits of a double: 9007199254740993 is 2^53 + 1, which has no exact
  // double and rounds to 9007199254740992, and 1e400 is too large for one.
  const char* const texts[] = {
      "0", "-0.0", "1", "12.5", "-0.001", "123.456789", "5.", ".5", "0.1", "0.7", "-98765.4321098765",
      "1e3", "1.5E+20", " 2.0 ", "+3", "-", ".", "", "abc", "1.2.3", "1e400", "0.000000000000000000000001",
      "9007199254740993", "9007199254740992.5", "586455046669598392.9", "12345678901234567890.5"};
  for (const char* text : texts) {
    // The line break ends the value as in a file. The string has a name so that it outlives the
    // tag made over its characters.
    const std::string line = std::string(text) + "\n";
    const Tag tag = Tag::inPlace(40, line.c_str(), 0);
    // Text that parseReal finds no number in counts as 0, and the read in place must give the
    // same.
    const double expected = parseReal(text).value_or(0);
    // Comparing bits tells -0.0 from 0.0, which == would take as equal.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(tagReal(tag)), std::bit_cast<std::uint64_t>(expected))
        << '"' << text << '"';
  }
}

TEST(DefaultPickTolerance, FollowsEveryChangeOfTheDrawing) {
  const auto line = [](double x, double y) {
    return "  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n" + std::to_string(x) + "\n 21\n" +
           std::to_string(y) + "\n 31\n0.0\n";
  };
  session().drawing = drawingWith(line(30, 40));
  setCurrentDatabase(session().drawing.get());
  Database& db = drawing();
  // With pickbox at 0 the tolerance is worked out from the drawing; the 0.25 further down shows
  // that a set value is used as it is.
  systemVariables().pickbox = 0;
  // Far from every object the neighbourhood is wider than the drawing: its extents decide.
  const Point3 away{1e7, 1e7, 0};
  // A thousandth of the diagonal of the extents: the line from 0,0 to 30,40 is 50 long, which
  // gives 0.05. The second call must give the same with nothing changed between.
  EXPECT_DOUBLE_EQ(pickTolerance(away), 0.05);
  EXPECT_DOUBLE_EQ(pickTolerance(away), 0.05);

  const std::vector<Field> far = {{0, std::string("LINE")}, {10, Vector3{0, 0, 0}}, {11, Vector3{300, 400, 0}}};
  const auto added = db.makeEntity(far);
  ASSERT_TRUE(added);
  // The new line widens the extents to 300 x 400, with a diagonal of 500.
  EXPECT_DOUBLE_EQ(pickTolerance(away), 0.5) << "a new object";
  // Moves the first line's end to the far side of the origin: the extents now run from -600,-800
  // to 300,400, so 900 x 1200 with a diagonal of 1500.
  ASSERT_TRUE(db.setField(db.entities()[0], Field{11, Vector3{-600, -800, 0}}));
  EXPECT_DOUBLE_EQ(pickTolerance(away), 1.5) << "a moved object";
  ASSERT_TRUE(db.erase(*added));
  // Only the line to -600,-800 is left, with a diagonal of 1000. The extents must shrink as well
  // as grow.
  EXPECT_DOUBLE_EQ(pickTolerance(away), 1.0) << "an erased object";
  systemVariables().pickbox = 0.25;
  EXPECT_DOUBLE_EQ(pickTolerance(away), 0.25);
  systemVariables().pickbox = 0;
  // Flag 1 freezes the layer both lines were made on, so no visible extents remain and the
  // tolerance falls back to 1e-3.
  ASSERT_TRUE(db.setLayerFlags("0", 1));
  EXPECT_DOUBLE_EQ(pickTolerance(away), 1e-3) << "a frozen layer";

  // Replaces the drawing that db refers to, so db must not be used from here on. The new line is
  // 10 long and gives 0.01; nothing remembered from the drawing before may carry over.
  session().drawing = drawingWith(line(6, 8));
  setCurrentDatabase(session().drawing.get());
  EXPECT_DOUBLE_EQ(pickTolerance(away), 0.01) << "another drawing";
}

} // namespace
