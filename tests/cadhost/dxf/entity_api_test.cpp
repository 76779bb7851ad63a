// The host's entity-data functions as the module calls them, over the current drawing.
#include "dxf_test_support.h"

#include <cstring>
#include <vector>

#include "host/arx.h"

using cadhost::Database;
using namespace dxftest;

namespace {

// Frees a list we received on every path.
struct Held {
  // The nodes belong to this holder from construction on. The tests wrap a call's result before
  // they check it, so the pointer can be null here.
  EntityList* list;
  explicit Held(EntityList* l) : list(l) {}
  // A failing ASSERT returns from the test at once, and a release written at the end of the test
  // would then be skipped. The destructor runs on that path too.
  ~Held() { acutRelRb(list); }
  // Two holders of one list would release it twice, so copying is ruled out.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
};

// Finds the first node with this code, or null. For a repeated code, such as the two 100 entries
// of a LINE, the later ones are not reached. Callers that dereference the result directly count on
// the code being in the list.
EntityList* nodeOf(EntityList* list, int code) {
  for (; list; list = list->rbnext)
    if (list->restype == code) return list;
  return nullptr;
}

// ASSERT_TRUE compiles only in a function that returns void, so the name travels through the out
// parameter. On an unknown handle it leaves this helper but not the calling test, and out stays
// unchanged.
void nameOf(const Database& db, const char* handle, ads_name out) {
  const auto name = db.byHandle(std::string_view(handle));
  ASSERT_TRUE(name) << handle;
  out[0] = (*name)[0];
  out[1] = (*name)[1];
}

TEST(EntGet, FoldsPointsAndTurnsReferencesIntoNames) {
  auto db = loadFixture("r2018.dxf");
  ASSERT_TRUE(db);
  CurrentDrawing current(*db);
  ads_name line;
  nameOf(*db, "31", line);
  Held data(acdbEntGet(line));
  ASSERT_TRUE(data.list);
  std::vector<short> codes;
  for (EntityList* n = data.list; n; n = n->rbnext) codes.push_back(n->restype);
  // The entity's own name comes first as -1, then the type. Each point is one node: 10 stands for
  // the file's 10, 20 and 30, and 11 for 11, 21 and 31, so none of the Y and Z codes appear.
  EXPECT_EQ(codes, (std::vector<short>{-1, 0, 5, 330, 100, 8, 100, 10, 11}));
  EXPECT_EQ(data.list->resval.rlname[0], line[0]);
  EXPECT_STREQ(nodeOf(data.list, 0)->resval.rstring, "LINE");
  EXPECT_STREQ(nodeOf(data.list, 8)->resval.rstring, "Lines");
  const EntityList* start = nodeOf(data.list, 10);
  EXPECT_EQ(start->resval.rpoint[0], 0);
  EXPECT_EQ(nodeOf(data.list, 11)->resval.rpoint[1], 5);
  // The owner is the model-space block record, as an entity name.
  const EntityList* owner = nodeOf(data.list, 330);
  // An entity name is a pair of numbers, and both halves are needed to look the object up again.
  const cadhost::EntityName ownerName{owner->resval.rlname[0], owner->resval.rlname[1]};
  EXPECT_EQ(db->type(ownerName), "BLOCK_RECORD");
  EXPECT_EQ(db->handle(ownerName), "17");
}

TEST(EntMod, WritesChangedValuesOnly) {
  auto db = loadFixture("r2018.dxf");
  ASSERT_TRUE(db);
  CurrentDrawing current(*db);
  const std::string original = db->serialize();
  ads_name line;
  nameOf(*db, "31", line);
  Held data(acdbEntGet(line));
  ASSERT_EQ(acdbEntMod(data.list), RTNORM);
  // An untouched list must give back identical bytes. This also makes the original a valid base
  // for counting changed lines below.
  EXPECT_EQ(db->serialize(), original);

  EntityList* start = nodeOf(data.list, 10);
  start->resval.rpoint[0] = 7.25;
  // One third has no finite decimal form, so the exact comparison after reloading holds only if
  // enough digits were written to restore the same double.
  start->resval.rpoint[1] = -1.0 / 3.0;
  ASSERT_EQ(acdbEntMod(data.list), RTNORM);
  const std::string changed = db->serialize();
  // Only the two values of the start point differ.
  const auto reloaded = Database::parse(changed, "changed.dxf");
  ASSERT_TRUE(reloaded.drawing) << reloaded.error;
  const auto moved = reloaded.drawing->field(*reloaded.drawing->byHandle(std::string_view("31")), 10);
  EXPECT_EQ(std::get<cadhost::Vector3>(*moved), (cadhost::Vector3{7.25, -1.0 / 3.0, 0}));
  std::size_t differing = 0;
  std::istringstream a(original), b(changed);
  // Compares line by line in pairs. X and Y of the start point changed and Z stayed 0, which gives
  // 2; an inserted or dropped line would shift all that follow and raise the count.
  for (std::string x, y; std::getline(a, x) && std::getline(b, y);) differing += x != y;
  EXPECT_EQ(differing, 2u);
}

TEST(EntMod, ReferenceToNoObjectKeepsItsText) {
  // The LINE names an owner, ffff, that no record in this text has as its handle. The lower case
  // matters for the last check.
  const std::string text = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                           "0\nLINE\n5\n2A\n330\nffff\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n"
                           "11\n1\n21\n1\n31\n0\n0\nENDSEC\n0\nEOF\n";
  auto loaded = Database::parse(text, "dangling.dxf");
  ASSERT_TRUE(loaded.drawing) << loaded.error;
  CurrentDrawing current(*loaded.drawing);
  ads_name line;
  nameOf(*loaded.drawing, "2A", line);
  Held data(acdbEntGet(line));
  ASSERT_TRUE(data.list);
  const EntityList* owner = nodeOf(data.list, 330);
  // An unresolved reference arrives with a first half of 0 and the handle's value in the second:
  // ffff in hexadecimal is 0xFFFF.
  EXPECT_EQ(owner->resval.rlname[0], 0);
  EXPECT_EQ(owner->resval.rlname[1], 0xFFFF);
  // Another value is changed so that there is something to write while the dangling owner goes
  // through the same call.
  nodeOf(data.list, 11)->resval.rpoint[0] = 2;
  ASSERT_EQ(acdbEntMod(data.list), RTNORM);
  // The search is case-sensitive, so a handle formatted anew as FFFF would fail here.
  EXPECT_NE(loaded.drawing->serialize().find("330\nffff\n"), std::string::npos);
}

TEST(EntMod, ListHeldWhileItsReferenceWasErasedStillWritesBack) {
  auto db = loadFixture("r2018.dxf");
  ASSERT_TRUE(db);
  CurrentDrawing current(*db);
  ads_name image;
  nameOf(*db, "46", image);
  Held data(acdbEntGet(image));
  ASSERT_TRUE(data.list);
  // The handle is taken before the erase, because afterwards field 360 no longer yields an entity
  // name to ask for it.
  const std::string reactorHandle = db->handle(std::get<cadhost::EntityName>(*db->field({image[0], image[1]}, 360)));
  // The reactor goes while the list is held; the image is then moved with the old list.
  ASSERT_TRUE(db->erase(std::get<cadhost::EntityName>(*db->field({image[0], image[1]}, 360))));
  // The list still carries the erased reactor's name under 360, and acdbEntMod has to accept it
  // along with the new position.
  nodeOf(data.list, 10)->resval.rpoint[0] = 1000;
  ASSERT_EQ(acdbEntMod(data.list), RTNORM);
  const auto moved = db->field({image[0], image[1]}, 10);
  EXPECT_EQ(std::get<cadhost::Vector3>(*moved).x, 1000);
  // The stale name turns into the bare handle value. The handle's text is hexadecimal, hence base
  // 16 for the comparison.
  EXPECT_EQ(db->field({image[0], image[1]}, 360), cadhost::FieldValue{cadhost::UnresolvedHandle{std::stoull(reactorHandle, nullptr, 16)}});
  // The erased reactor left its definition's list.
  const auto def = std::get<cadhost::EntityName>(*db->field({image[0], image[1]}, 340));
  // Looks at the raw tag values of the definition, so the handle would be found under whatever
  // code it stood. Writing the old list back must not bring the entry back either.
  for (const auto& tag : db->tags(def)) EXPECT_NE(tag.value(), reactorHandle);
}

TEST(EntMake, BuiltTextLandsLastWithDefaults) {
  auto db = loadFixture("r2018.dxf");
  ASSERT_TRUE(db);
  CurrentDrawing current(*db);
  ads_point where = {10, 20, 0};
  // A plain 0 ends the argument list, so the type is passed under RTDXF0; it is read back under
  // code 0 below. The \xB2 is a superscript two in Latin-1.
  Held list(acutBuildList(RTDXF0, "TEXT", 10, where, 40, 1.5, 1, "Restklaffe 0,02 m\xB2", 0));
  ASSERT_TRUE(list.list);
  ASSERT_EQ(acdbEntMake(list.list), RTNORM);
  ads_name last;
  ASSERT_EQ(acdbEntLast(last), RTNORM);
  Held made(acdbEntGet(last));
  ASSERT_TRUE(made.list);
  EXPECT_STREQ(nodeOf(made.list, 0)->resval.rstring, "TEXT");
  EXPECT_STREQ(nodeOf(made.list, 1)->resval.rstring, "Restklaffe 0,02 m\xB2");
  EXPECT_EQ(nodeOf(made.list, 40)->resval.rreal, 1.5);
  EXPECT_EQ(nodeOf(made.list, 10)->resval.rpoint[1], 20);
  // The list gave no layer, so the entity gets layer 0.
  EXPECT_STREQ(nodeOf(made.list, 8)->resval.rstring, "0");
  // In an R2018 file the text is UTF-8.
  EXPECT_NE(db->serialize().find("Restklaffe 0,02 m\xC2\xB2\n"), std::string::npos);
  // A list without its type is refused.
  Held bad(acutBuildList(10, where, 0));
  EXPECT_NE(acdbEntMake(bad.list), RTNORM);
}

TEST(EntDel, WalkAndHandlesFollowTheDatabase) {
  auto db = loadFixture("r2018.dxf");
  ASSERT_TRUE(db);
  CurrentDrawing current(*db);
  std::vector<std::string> walked;
  ads_name at, next;
  // A null name starts the walk at the first entity. Names are arrays and cannot be assigned, so
  // each step copies the two halves of next into at.
  for (int status = acdbEntNext(nullptr, at); status == RTNORM; status = acdbEntNext(at, next), at[0] = next[0], at[1] = next[1]) {
    walked.push_back(db->handle({at[0], at[1]}));
    // Turns a walk that does not end into a failed comparison instead of a hanging test.
    if (walked.size() > 100) break;
  }
  std::vector<std::string> expected;
  for (const auto& n : db->entities()) expected.push_back(db->handle(n));
  EXPECT_EQ(walked, expected);

  ads_name line;
  ASSERT_EQ(acdbHandEnt("32", line), RTNORM);
  ASSERT_EQ(acdbEntDel(line), RTNORM);
  EXPECT_EQ(acdbEntGet(line), nullptr);
  // A second delete does not bring the entity back; it fails like any other call with an erased
  // name.
  EXPECT_NE(acdbEntDel(line), RTNORM);
  EXPECT_NE(acdbHandEnt("32", line), RTNORM);
  EXPECT_NE(acdbHandEnt("not hex", line), RTNORM);
  // A name made by counting up the second half, not one received from a call, must find nothing.
  ads_name forged = {line[0], line[1] + 1};
  EXPECT_EQ(acdbEntGet(forged), nullptr);
}

TEST(EntDel, ImageRemadeFromItsListKeepsTheReactorsConsistent) {
  auto db = loadFixture("r2018.dxf");
  ASSERT_TRUE(db);
  CurrentDrawing current(*db);
  ads_name image;
  nameOf(*db, "46", image);
  Held data(acdbEntGet(image));
  ASSERT_TRUE(data.list);
  const EntityList* defNode = nodeOf(data.list, 340);
  const cadhost::EntityName def{defNode->resval.rlname[0], defNode->resval.rlname[1]};
  // Reads the definition afresh at each call, so the same lambda shows the state before and after
  // each edit. The type check skips 330 fields that point at other objects.
  const auto reactorsOf = [&] {
    std::vector<std::string> out;
    for (const auto& f : db->fields(def))
      if (const auto* n = std::get_if<cadhost::EntityName>(&f.value); n && f.code == 330 && db->type(*n) == "IMAGEDEF_REACTOR")
        out.push_back(db->handle(*n));
    return out;
  };
  ASSERT_EQ(reactorsOf().size(), 2u);
  ASSERT_EQ(acdbEntDel(image), RTNORM);
  EXPECT_EQ(reactorsOf().size(), 1u);
  // The held list still names the erased image and its erased reactor. Making the image from it
  // has to supply a new reactor, so the count goes from 2 to 1 and back to 2.
  ASSERT_EQ(acdbEntMake(data.list), RTNORM);
  ads_name remade;
  ASSERT_EQ(acdbEntLast(remade), RTNORM);
  const cadhost::EntityName remadeName{remade[0], remade[1]};
  EXPECT_EQ(db->type(remadeName), "IMAGE");
  const auto reactor = std::get<cadhost::EntityName>(*db->field(remadeName, 360));
  const auto reactors = reactorsOf();
  ASSERT_EQ(reactors.size(), 2u);
  // The new reactor is appended at the end of the definition's entries, and it is the one the new
  // image points to.
  EXPECT_EQ(reactors.back(), db->handle(reactor));
}

TEST(BuildList, EachTypeTakesItsValue) {
  ads_point p = {1, 2, 3};
  ads_name n = {11, 22};
  // Variable arguments carry no types: the code alone decides how its value is read. That is why
  // the 64-bit value needs its cast, and why RTLB and RTLE are followed directly by the next code.
  Held list(acutBuildList(RTSHORT, 7, RTREAL, 0.5, RTPOINT, p, RTSTR, "x", RTENAME, n, RTLB, RTLE, 62, 256, 90,
                          70000, 1071, -5, 330, n, 210, p, 290, 1, 160, static_cast<long long>(1) << 40, 0));
  ASSERT_TRUE(list.list);
  std::vector<EntityList*> nodes;
  for (EntityList* e = list.list; e; e = e->rbnext) nodes.push_back(e);
  ASSERT_EQ(nodes.size(), 14u);
  EXPECT_EQ(nodes[0]->resval.rint, 7);
  EXPECT_EQ(nodes[1]->resval.rreal, 0.5);
  EXPECT_EQ(nodes[2]->resval.rpoint[2], 3);
  EXPECT_STREQ(nodes[3]->resval.rstring, "x");
  EXPECT_EQ(nodes[4]->resval.rlname[1], 22);
  EXPECT_EQ(nodes[5]->restype, RTLB);
  EXPECT_EQ(nodes[6]->restype, RTLE);
  EXPECT_EQ(nodes[7]->resval.rint, 256);
  // 70000 does not fit in 16 bits, so code 90 has to arrive in the long member, whereas 256 under
  // code 62 fits the short one.
  EXPECT_EQ(nodes[8]->resval.rlong, 70000);
  EXPECT_EQ(nodes[9]->resval.rlong, -5);
  EXPECT_EQ(nodes[10]->resval.rlname[0], 11);
  EXPECT_EQ(nodes[11]->resval.rpoint[1], 2);
  EXPECT_EQ(nodes[12]->resval.rint, 1);
  // A 64-bit integer is held in the first half of the name member; 1 shifted by 40 would be lost
  // in 32 bits.
  EXPECT_EQ(nodes[13]->resval.rlname[0], static_cast<std::int64_t>(1) << 40);
  // A type that is none stops the list: nothing is handed out.
  EXPECT_EQ(acutBuildList(RTSTR, "a", 4999, 1.0, 0), nullptr);
  EntityList* fresh = acutNewRb(RTSTR);
  ASSERT_TRUE(fresh);
  // A new string node owns no text yet, and releasing it in that state succeeds.
  EXPECT_EQ(fresh->resval.rstring, nullptr);
  EXPECT_EQ(acutRelRb(fresh), RTNORM);
}

// Nodes come from blocks and go back to them: lists held while others are given back keep
// their values, and a node taken again is as empty as a new one, also after every block was
// given back at once.
TEST(NewRb, NodesGivenBackAreNeverSharedAndComeBackEmpty) {
  auto db = loadFixture("r2018.dxf");
  ASSERT_TRUE(db);
  CurrentDrawing current(*db);
  ads_name line;
  nameOf(*db, "31", line);
  const auto startX = [](EntityList* list) { return nodeOf(list, 10)->resval.rpoint[0]; };
  double x = 0;
  {
    Held first(acdbEntGet(line));
    ASSERT_TRUE(first.list);
    x = startX(first.list);
  }
  // The second round draws on nodes that the first one gave back.
  for (int round = 0; round < 2; ++round) {
    std::vector<EntityList*> lists;
    // This line yields nine nodes, so 3000 lists take about 27000 at once, far more than a single
    // list would touch.
    for (int i = 0; i < 3000; ++i) lists.push_back(acdbEntGet(line));
    // Every other list is released first, which leaves held lists between the freed ones; their
    // start points are then compared.
    for (std::size_t i = 0; i < lists.size(); i += 2) acutRelRb(lists[i]);
    for (std::size_t i = 1; i < lists.size(); i += 2) {
      ASSERT_EQ(startX(lists[i]), x) << i;
      acutRelRb(lists[i]);
    }
    for (int i = 0; i < 100; ++i) {
      EntityList* fresh = acutNewRb(RTPOINT);
      ASSERT_TRUE(fresh);
      EXPECT_EQ(fresh->rbnext, nullptr);
      EXPECT_EQ(fresh->resval.rpoint[0], 0);
      EXPECT_EQ(fresh->resval.rpoint[2], 0);
      // Leaves a value and a successor behind on purpose: if a node were reused without clearing,
      // the next pass of this loop would see the 7 or a non-null rbnext.
      fresh->resval.rpoint[2] = 7;
      fresh->rbnext = acutNewRb(RTSHORT);
      acutRelRb(fresh);
    }
  }
}

// No CurrentDrawing is made here. The test relies on that class having reset the current drawing
// to null when earlier tests ended.
TEST(NoDrawing, FunctionsFailWithoutACurrentDrawing) {
  ads_name name = {1, 1};
  EXPECT_EQ(acdbEntGet(name), nullptr);
  EXPECT_EQ(acdbEntLast(name), RTERROR);
  EXPECT_EQ(acdbEntNext(nullptr, name), RTERROR);
  EXPECT_EQ(acdbHandEnt("1", name), RTERROR);
  EXPECT_EQ(acdbEntDel(name), RTERROR);
}

} // namespace
