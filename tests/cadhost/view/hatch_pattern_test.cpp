// A pattern hatch's definition lines as the view takes them into the world: through the hatch's
// plane and a block reference's placement, with lines that cannot be drawn left out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/view/hatch_pattern.h"

namespace {

using namespace cadhost;

// A HATCH with the given fill flag, extrusion and tags after its 78.
std::string hatch(int solid, const std::string& extrusionZ, const std::string& pattern) {
  // The elevation of 3 in group 30 is where the z of the expected bases comes from: 3 with
  // extrusion 1, -3 with extrusion -1, and 6 under a scale of 2.
  return "  0\nHATCH\n100\nAcDbEntity\n  8\n0\n100\nAcDbHatch\n 10\n0.0\n 20\n0.0\n 30\n3.0\n210\n0.0\n220\n0.0\n230\n" +
         extrusionZ + "\n  2\nUSER\n 70\n" + std::to_string(solid) + "\n 71\n0\n 91\n0\n 75\n0\n 76\n1\n 52\n0.0\n 41\n1.0\n" +
         " 77\n0\n" + pattern + " 98\n0\n";
}

// One definition line: angle, base, offset, dashes.
std::string line(const std::string& angle, const std::string& base, const std::string& offset,
                 const std::vector<std::string>& dashes) {
  // Cuts "x,y" at the comma and keeps both halves as text, so the numbers reach the record exactly
  // as the case spells them.
  const auto split = [](const std::string& pair) { return std::pair{pair.substr(0, pair.find(',')), pair.substr(pair.find(',') + 1)}; };
  const auto [bx, by] = split(base);
  const auto [ox, oy] = split(offset);
  // Group 79 must equal the number of 49 groups after it; an empty list writes 0, which is a
  // continuous line.
  std::string out = " 53\n" + angle + "\n 43\n" + bx + "\n 44\n" + by + "\n 45\n" + ox + "\n 46\n" + oy + "\n 79\n" +
                    std::to_string(dashes.size()) + "\n";
  for (const std::string& d : dashes) out += " 49\n" + d + "\n";
  return out;
}

// One line as it should come out: direction has unit length, and the dashes are in world units.
struct Expected {
  Vector3 base, direction, offset;
  std::vector<double> dashes;
};

// Compares with a tolerance because directions come from angles: the computed cosine of 90
// degrees, for instance, is about 6e-17 and not 0.
void expectNear(const Vector3& found, const Vector3& expected, const char* what) {
  EXPECT_NEAR(found.x, expected.x, 1e-12) << what;
  EXPECT_NEAR(found.y, expected.y, 1e-12) << what;
  EXPECT_NEAR(found.z, expected.z, 1e-12) << what;
}

TEST(HatchPattern, DefinitionLinesInTheWorld) {
  const double r = std::sqrt(0.5);
  // A reference turned by 90 degrees and scaled by 2 at (100, 0).
  const Placement turned{{100, 0, 0}, {0, 2, 0}, {-2, 0, 0}, {0, 0, 2}};
  struct Case {
    const char* name;
    std::string record;
    Placement at;
    std::vector<Expected> lines;
  };
  // In the mirrored plane the x axis points to -x, so base (1,2,3) becomes (-1,2,-3). Through the
  // reference the same base gives (100,0,0) + 1*(0,2,0) + 2*(-2,0,0) + 3*(0,0,2) = (96,2,6),
  // offset (0.5,1) gives (-2,1,0), and the dashes double to 2 and -1. An offset of (3,0) on a line
  // at 0 degrees only shifts it along itself, so that line is dropped while the one at 90 degrees
  // stays.
  const Case cases[] = {
      {"a dashed line at 45 degrees", hatch(0, "1.0", " 78\n1\n" + line("45", "1,2", "-0.5,0.5", {"0.25", "-0.125", "0"})),
       {}, {{{1, 2, 3}, {r, r, 0}, {-0.5, 0.5, 0}, {0.25, -0.125, 0}}}},
      {"a mirrored plane", hatch(0, "-1.0", " 78\n1\n" + line("0", "1,2", "0,1", {})),
       {}, {{{-1, 2, -3}, {-1, 0, 0}, {0, 1, 0}, {}}}},
      {"through a reference", hatch(0, "1.0", " 78\n1\n" + line("0", "1,2", "0.5,1", {"1", "-0.5"})),
       turned, {{{96, 2, 6}, {0, 1, 0}, {-2, 1, 0}, {2, -1}}}},
      {"copies that coincide are left out", hatch(0, "1.0", " 78\n2\n" + line("0", "0,0", "3,0", {}) + line("90", "0,0", "1,0", {})),
       {}, {{{0, 0, 3}, {0, 1, 0}, {1, 0, 0}, {}}}},
      {"a solid fill has no lines", hatch(1, "1.0", " 78\n1\n" + line("0", "0,0", "0,1", {})), {}, {}},
      {"no definition lines", hatch(0, "1.0", " 78\n0\n"), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = Database::createEmpty()->serialize();
    // Looks for ENTITIES first because other sections end in ENDSEC too; the record then lands
    // just before the end of the right one.
    text.insert(text.find("  0\nENDSEC", text.find("ENTITIES\n")), c.record);
    const LoadResult loaded = Database::parse(std::move(text), "hatch.dxf");
    ASSERT_TRUE(loaded.drawing) << loaded.error;
    const Database& db = *loaded.drawing;
    // Makes sure that entities()[0] is the inserted hatch.
    ASSERT_EQ(db.entities().size(), 1u);
    const std::vector<view::PatternLine> found = view::hatchPatternLines(EntityFields(db, db.entities()[0]), c.at);
    // Fatal on a mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(found.size(), c.lines.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      expectNear(found[i].base, c.lines[i].base, "base");
      expectNear(found[i].direction, c.lines[i].direction, "direction");
      expectNear(found[i].offset, c.lines[i].offset, "offset");
      ASSERT_EQ(found[i].dashes.size(), c.lines[i].dashes.size());
      for (std::size_t j = 0; j < found[i].dashes.size(); ++j) EXPECT_NEAR(found[i].dashes[j], c.lines[i].dashes[j], 1e-12);
    }
  }
}

} // namespace
