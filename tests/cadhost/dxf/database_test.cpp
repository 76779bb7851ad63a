// The database over a drawing: the entity walk, spaces, names, handles, header variables,
// layers, and making, copying and erasing objects.
#include "dxf_test_support.h"

#include "cadhost/db/views.h"

using cadhost::Database;
using cadhost::EntityName;
using cadhost::Field;
using cadhost::Vector3;
using namespace dxftest;

namespace {

// Handles can be compared with literals from the fixture, whereas an EntityName differs from one
// open drawing to the next.
std::vector<std::string> handlesOf(const Database& db, const std::vector<EntityName>& names) {
  std::vector<std::string> out;
  for (const auto& n : names) out.push_back(db.handle(n));
  return out;
}

TEST(EntityWalk, ModelAndEveryLayoutInFileOrderWithoutBlocksOrObjects) {
  auto db = loadFixture("r2018.dxf");
  ASSERT_TRUE(db);
  // Plan's circle lives in the block *Paper_Space0 (before ENTITIES); MARK's contents and the
  // objects never appear.
  const std::vector<std::string> expected = {"42", "31", "32", "33", "34", "3A", "46",
                                             "48", "4B", "4E", "4F", "3C", "3D"};
  const auto all = db->entities();
  EXPECT_EQ(handlesOf(*db, all), expected);
  // The name-by-name walk gives the same.
  std::vector<EntityName> walked;
  // nextEntity gives an empty result after the last entity, which ends the loop. The names
  // themselves are compared below, not just their handles.
  for (auto n = db->firstEntity(); n; n = db->nextEntity(*n)) walked.push_back(*n);
  EXPECT_EQ(walked, all);
  EXPECT_EQ(db->lastEntity(), all.back());

  struct SpaceCase {
    const char* handle;
    bool paper;
    const char* layout;
  };
  // One entity from each of the three spaces: the model, Layout1, and Plan, whose circle is stored
  // in a block.
  for (const SpaceCase& c : {SpaceCase{"31", false, "Model"}, SpaceCase{"3C", true, "Layout1"},
                             SpaceCase{"42", true, "Plan"}}) {
    SCOPED_TRACE(c.handle);
    const auto space = db->space(*db->byHandle(std::string_view(c.handle)));
    EXPECT_EQ(space.paper, c.paper);
    EXPECT_EQ(space.layout, c.layout);
  }
}

// An EntityName is a pair of numbers, and the test spoils each half in turn. A bad name has to
// give false or an empty result, since callers may hold on to names after the object is gone.
TEST(EntityNames, StaleForgedAndForeignNamesAreRefused) {
  auto db = loadFixture("r2018.dxf");
  auto other = loadFixture("r2018.dxf");
  ASSERT_TRUE(db && other);
  const EntityName line = *db->byHandle(std::string_view("31"));
  EXPECT_TRUE(db->isValid(line));
  EXPECT_EQ(db->type(line), "LINE");
  EntityName forged = line;
  // Flips a single bit of the second half while the first still points at a real record, so a
  // check of the first half alone would let it pass.
  forged[1] ^= 1;
  EXPECT_FALSE(db->isValid(forged));
  // The next three first halves are far too large, zero and negative; each must be turned down and
  // not used as an index.
  EXPECT_FALSE(db->isValid(EntityName{line[0] + 100000, line[1]}));
  EXPECT_FALSE(db->isValid(EntityName{0, 0}));
  EXPECT_FALSE(db->isValid(EntityName{-5, line[1]}));
  // The same record of another open drawing has another name.
  EXPECT_FALSE(other->isValid(line));
  // From here the name is dead: it has no tags, its handle finds nothing, and a second erase
  // reports false.
  EXPECT_TRUE(db->erase(line));
  EXPECT_FALSE(db->isValid(line));
  EXPECT_TRUE(db->tags(line).empty());
  EXPECT_FALSE(db->byHandle(std::string_view("31")));
  EXPECT_FALSE(db->erase(line));
}

TEST(HeaderVariables, ReadAndWrittenByName) {
  auto db = loadFixture("r2018.dxf");
  ASSERT_TRUE(db);
  EXPECT_EQ(db->version(), "AC1032");
  EXPECT_EQ(db->realVariable("$TEXTSIZE"), 2.5);
  // The lower-case spelling finds $CLAYER, so lookup by name ignores case.
  EXPECT_EQ(db->textVariable("$clayer"), "0");
  EXPECT_EQ(db->textVariable("$DWGCODEPAGE"), "ANSI_1252");
  EXPECT_TRUE(db->pointVariable("$EXTMIN"));
  EXPECT_FALSE(db->variable("$NOSUCHVARIABLE"));

  // Writing the value a variable has changes nothing.
  EXPECT_TRUE(db->setRealVariable("$TEXTSIZE", 2.5));
  // Has to stay ahead of the writes below, which do change the drawing.
  EXPECT_FALSE(db->modified());
  ASSERT_TRUE(db->setRealVariable("$TEXTSIZE", 0.35));
  EXPECT_EQ(db->realVariable("$TEXTSIZE"), 0.35);
  ASSERT_TRUE(db->setTextVariable("$CLAYER", "Lines"));
  ASSERT_TRUE(db->setIntVariable("$TARVELINTEST", 3, 70)); // a new one joins the header
  // Parsing the serialized text again shows that the new values reach the file and not just the
  // copy in memory.
  const auto again = Database::parse(db->serialize(), "again.dxf");
  ASSERT_TRUE(again.drawing) << again.error;
  EXPECT_EQ(again.drawing->realVariable("$TEXTSIZE"), 0.35);
  EXPECT_EQ(again.drawing->textVariable("$CLAYER"), "Lines");
  EXPECT_EQ(again.drawing->intVariable("$TARVELINTEST"), 3);
  EXPECT_FALSE(db->setVariable("TEXTSIZE", {})); // DXF names begin with $
}

TEST(Layers, FlagsAreReadAndWritten) {
  auto db = loadFixture("r2000.dxf");
  ASSERT_TRUE(db);
  const auto locked = db->layer("locked");
  ASSERT_TRUE(locked);
  EXPECT_TRUE(locked->locked());
  EXPECT_FALSE(db->layer("Lines")->locked());
  // The DXF layer flags are bits: 1 is frozen and 4 is locked, so 4 | 1 = 5 sets both. Lines was
  // unlocked just before, which makes the change visible.
  EXPECT_TRUE(db->setLayerFlags("Lines", 4 | 1));
  EXPECT_TRUE(db->layer("Lines")->locked());
  EXPECT_TRUE(db->layer("Lines")->frozen());
  EXPECT_FALSE(db->setLayerFlags("NoSuchLayer", 4));
  // Goes from name to handle and back to a name before asking for the layer, so the lookup by
  // handle is tested along the way.
  EXPECT_EQ(db->layerOf(*db->byHandle(std::string_view(db->handle(*firstOfType(*db, "LINE"))))), "Lines");
}

// The field list gives just type, position and text. Layer, height, style, owner and subclass
// markers must therefore come from the database, the layer from the $CLAYER set here.
TEST(Making, TextGetsTheHostsDefaultsAndANewHandle) {
  auto db = loadFixture("r2018.dxf");
  ASSERT_TRUE(db);
  // Read before makeEntity, which uses this value as the new handle and then moves the seed on.
  const std::string seed = *db->textVariable("$HANDSEED");
  ASSERT_TRUE(db->setTextVariable("$CLAYER", "Lines"));
  const std::vector<Field> fields{{0, std::string("TEXT")}, {10, Vector3{1, 2, 0}}, {1, std::string("R = 0.012")}};
  const auto text = db->makeEntity(fields);
  ASSERT_TRUE(text);
  EXPECT_EQ(db->handle(*text), seed);
  // Handles are hexadecimal, so both seeds are parsed in base 16 before comparing: after 5F comes
  // 60.
  EXPECT_EQ(std::stoull(*db->textVariable("$HANDSEED"), nullptr, 16), std::stoull(seed, nullptr, 16) + 1);
  EXPECT_EQ(db->lastEntity(), text);
  EXPECT_EQ(db->layerOf(*text), "Lines");
  const auto geometry = cadhost::textGeometry(*db, *text);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->height, 2.5); // $TEXTSIZE
  EXPECT_EQ(geometry->text, "R = 0.012");
  // Owner, subclass markers and style as a host writes them.
  std::vector<std::pair<int, std::string>> head;
  for (const auto& tag : db->tags(*text)) head.emplace_back(tag.code, std::string(tag.value()));
  ASSERT_GE(head.size(), 5u);
  EXPECT_EQ(head[1], (std::pair<int, std::string>{330, "17"})); // *Model_Space's block record
  EXPECT_EQ(head[2], (std::pair<int, std::string>{100, "AcDbEntity"}));
  EXPECT_EQ(head[3], (std::pair<int, std::string>{8, "Lines"}));
  EXPECT_EQ(head[4], (std::pair<int, std::string>{100, "AcDbText"}));
  EXPECT_EQ(db->field(*text, 7), cadhost::FieldValue{std::string("Standard")});
}

// Making an entity is all or nothing. Comparing the whole serialized drawing before and after
// would also reveal a side effect such as a handle seed that moved on although the entity was
// refused.
TEST(Making, RefusedListsChangeNothing) {
  auto db = loadFixture("r2018.dxf");
  ASSERT_TRUE(db);
  const std::string before = db->serialize();
  struct Case {
    const char* name;
    std::vector<Field> fields;
  };
  // Each list breaks one rule. For example, group 62 holds a 16-bit integer, and 1 << 20 is
  // 1048576, well above 32767; group 40 holds a real, so text is refused there.
  const Case cases[] = {
      {"no type", {{10, Vector3{}}}},
      {"structural type", {{0, std::string("ENDSEC")}}},
      {"text for a real", {{0, std::string("LINE")}, {40, std::string("high")}}},
      {"line break in a text", {{0, std::string("TEXT")}, {1, std::string("two\nlines")}}},
      {"group code 0 inside", {{0, std::string("LINE")}, {0, std::string("LINE")}}},
      {"16-bit value too large", {{0, std::string("LINE")}, {62, std::int64_t{1} << 20}}},
      {"name of no object", {{0, std::string("LINE")}, {340, EntityName{12345, 1}}}},
      {"image without its definition", {{0, std::string("IMAGE")}, {10, Vector3{}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop so that a message left by one case cannot satisfy the check of the
    // next.
    std::string error;
    EXPECT_FALSE(db->makeEntity(c.fields, &error));
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(db->serialize(), before);
}

// The reactor handles listed in an IMAGEDEF's {ACAD_REACTORS group, less the dictionary's.
std::vector<std::string> reactorsOf(const Database& db, const EntityName& imageDef) {
  std::vector<std::string> out;
  bool inGroup = false;
  for (const auto& f : db.fields(imageDef)) {
    // Any other 102 value, the closing brace included, ends the group. That keeps a 330 outside
    // it, such as the owner, from being counted.
    if (f.code == 102) inGroup = std::get<std::string>(f.value) == "{ACAD_REACTORS";
    // The type check is what drops the dictionary's entry; get_if skips a 330 whose value is not
    // an entity name.
    if (inGroup && f.code == 330)
      if (const auto* n = std::get_if<EntityName>(&f.value); n && db.type(*n) == "IMAGEDEF_REACTOR")
        out.push_back(db.handle(*n));
  }
  return out;
}

// Three objects refer to each other: the IMAGE names its reactor in group 360, the reactor names
// the image in 330, and the IMAGEDEF lists the reactors. A copy or an erase has to update these
// links together, or some would point at the wrong object or at none.
TEST(Images, CopyAndEraseKeepTheReactorsConsistent) {
  for (const char* name : {"r2000.dxf", "r2018.dxf"}) {
    SCOPED_TRACE(name);
    auto db = loadFixture(name);
    ASSERT_TRUE(db);
    const auto image = firstOfType(*db, "IMAGE");
    ASSERT_TRUE(image);
    const auto def = cadhost::imageGeometry(*db, *image)->imageDef;
    ASSERT_TRUE(def);
    EXPECT_EQ(cadhost::imageGeometry(*db, *image)->fileName, "plan.png");
    const auto before = reactorsOf(*db, *def);
    ASSERT_EQ(before.size(), 2u); // two images of plan.png

    const auto copy = db->copy(*image);
    ASSERT_TRUE(copy);
    EXPECT_EQ(db->lastEntity(), copy);
    EXPECT_NE(db->handle(*copy), db->handle(*image));
    const auto reactor = std::get<EntityName>(*db->field(*copy, 360));
    EXPECT_EQ(db->type(reactor), "IMAGEDEF_REACTOR");
    // A shared reactor would tie the two images together: erasing the original would take the
    // copy's reactor with it.
    EXPECT_NE(reactor, std::get<EntityName>(*db->field(*image, 360)));
    // The reactor names its image twice: as owner and as the image.
    for (const auto& f : db->fields(reactor)) {
      if (f.code == 330) {
        EXPECT_EQ(std::get<EntityName>(f.value), *copy);
      }
    }
    // The new reactor is expected at the end of the list, with the existing entries in their old
    // order.
    auto withCopy = before;
    withCopy.push_back(db->handle(reactor));
    EXPECT_EQ(reactorsOf(*db, *def), withCopy);
    // The copy is the original but for its handle and its reactor.
    auto a = db->fields(*image), b = db->fields(*copy);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      // Values are compared pairwise by position, which works because the copy keeps the number
      // and order of the fields.
      if (a[i].code != 5 && a[i].code != 360) {
        EXPECT_EQ(a[i].value, b[i].value) << a[i].code;
      }
    }

    // Fetched before the erase, because afterwards the image's name no longer gives any fields.
    const auto oldReactor = std::get<EntityName>(*db->field(*image, 360));
    ASSERT_TRUE(db->erase(*image));
    EXPECT_FALSE(db->isValid(oldReactor));
    // With reactors r0 and r1 at the start, the copy makes it r0, r1, r2, and erasing the first
    // image leaves r1, r2.
    EXPECT_EQ(reactorsOf(*db, *def), (std::vector<std::string>{before[1], db->handle(reactor)}));
  }
}

// Group codes from 1000 up are extended data. The 4E among the values is the handle of another
// entity in the fixture, and the copy must go on naming that one.
TEST(Copying, ExtendedDataHandlesStayAsTheyAre) {
  auto db = loadFixture("r2018.dxf");
  ASSERT_TRUE(db);
  const EntityName tagged = *db->byHandle(std::string_view("4F"));
  const auto copy = db->copy(tagged);
  ASSERT_TRUE(copy);
  std::vector<std::string> xdata;
  for (const auto& tag : db->tags(*copy))
    if (tag.code >= 1000) xdata.emplace_back(tag.value());
  EXPECT_EQ(xdata, (std::vector<std::string>{"TARVELIN", "Passpunkt", "4E", "1.5", "1.0", "2.0", "3.0", "7", "70000"}));
}

// The circle is the first entity of the walk, so its copy belongs at index 1. Placed at the end of
// ENTITIES instead, it would leave the Plan layout.
TEST(Copying, PaperSpaceBlockEntityStaysInItsLayout) {
  auto db = loadFixture("r2018.dxf");
  ASSERT_TRUE(db);
  const EntityName circle = *db->byHandle(std::string_view("42"));
  const auto copy = db->copy(circle);
  ASSERT_TRUE(copy);
  EXPECT_EQ(db->space(*copy).layout, "Plan");
  const auto all = db->entities();
  EXPECT_EQ(all[1], *copy); // right after the original, before the block's end
  const auto again = Database::parse(db->serialize(), "again.dxf");
  ASSERT_TRUE(again.drawing) << again.error;
}

TEST(Copying, PolylineGoesWithItsVerticesAndErasesWithThem) {
  const std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
      "0\nPOLYLINE\n5\n20\n330\n1F\n66\n1\n0\nVERTEX\n5\n21\n330\n20\n10\n0\n20\n0\n0\nVERTEX\n5\n22\n330\n20\n10\n1\n20\n1\n"
      "0\nSEQEND\n5\n23\n330\n20\n0\nLINE\n5\n24\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";
  auto loaded = Database::parse(text, "polyline.dxf");
  ASSERT_TRUE(loaded.drawing) << loaded.error;
  Database& db = *loaded.drawing;
  const EntityName polyline = *db.byHandle(std::string_view("20"));
  // The copy takes four handles from the seed: 100 for the POLYLINE, 101 and 102 for the vertices,
  // 103 for the SEQEND.
  const auto copy = db.copy(polyline);
  ASSERT_TRUE(copy);
  ASSERT_TRUE(db.erase(polyline));
  EXPECT_FALSE(db.byHandle(std::string_view("21")));
  EXPECT_FALSE(db.byHandle(std::string_view("23")));
  // What is left: the line, then the copy with vertices and SEQEND of its own, owned by it.
  const auto again = Database::parse(db.serialize(), "again.dxf");
  ASSERT_TRUE(again.drawing) << again.error;
  EXPECT_EQ(handlesOf(*again.drawing, again.drawing->entities()), (std::vector<std::string>{"24", "100"}));
  const std::string saved = db.serialize();
  // Searching from the line onwards proves that the copy stands after it.
  const std::size_t tail = saved.find("LINE\n5\n24");
  EXPECT_NE(saved.find("POLYLINE\n  5\n100\n", tail), std::string::npos);
  // The owner has changed from 20 to 100. The new handle is written with a padded group code, "
  // 5", while the untouched 10 keeps the spacing of the source.
  EXPECT_NE(saved.find("VERTEX\n  5\n101\n330\n100\n10\n0\n", tail), std::string::npos);
  EXPECT_NE(saved.find("SEQEND\n  5\n103\n330\n100\n0\nENDSEC", tail), std::string::npos);
}

TEST(NoHandles, R12WithoutHandlesGetsHandlesInMemoryOnly) {
  const std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$HANDLING\n70\n0\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";
  auto loaded = Database::parse(text, "r12.dxf");
  ASSERT_TRUE(loaded.drawing) << loaded.error;
  Database& db = *loaded.drawing;
  // The drawing reports no handles of its own, yet handle() and byHandle() below still work on the
  // ones assigned in memory.
  EXPECT_FALSE(db.hasHandles());
  const auto line = db.firstEntity();
  ASSERT_TRUE(line);
  const std::string handle = db.handle(*line);
  EXPECT_FALSE(handle.empty());
  EXPECT_EQ(db.byHandle(std::string_view(handle)), line);
  const auto copy = db.copy(*line);
  ASSERT_TRUE(copy);
  EXPECT_NE(db.handle(*copy), handle);
  EXPECT_EQ(db.byHandle(std::string_view(db.handle(*copy))), copy);
  // Nothing of the memory handles reaches the file.
  const std::string saved = db.serialize();
  // Group code 5 is looked for in both spellings, bare as in the source text and padded as in
  // newly written tags. No value in this drawing is 5, so a match could only be a handle.
  EXPECT_EQ(saved.find("\n5\n"), std::string::npos);
  EXPECT_EQ(saved.find("\n  5\n"), std::string::npos);
}

TEST(Modifying, OnlyChangedValuesAreWrittenAnew) {
  const std::string head = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n";
  // The odd spellings 1.50, 2.000 and 4. are deliberate test data: writing a number anew would
  // lose them, so they show which tags were left alone.
  const std::string text = head + "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n2A\n8\n0\n10\n1.50\n20\n2.000\n30\n0\n11\n"
                                  "3.0\n21\n4.\n31\n0\n0\nENDSEC\n0\nEOF\n";
  auto loaded = Database::parse(text, "line.dxf");
  ASSERT_TRUE(loaded.drawing);
  Database& db = *loaded.drawing;
  const auto line = *db.firstEntity();
  auto fields = db.fields(line);
  // Handing back the fields just read must leave the text identical byte for byte.
  ASSERT_TRUE(db.modify(line, fields));
  EXPECT_EQ(db.serialize(), text);
  for (auto& f : fields)
    if (f.code == 11) f.value = Vector3{0.1, 4, 0};
  ASSERT_TRUE(db.modify(line, fields));
  // Groups 11, 21 and 31 form a single point value, so changing x writes the three anew: 4.
  // becomes 4.0 and 0 becomes 0.0, although y and z are the same. The start point in 10, 20 and 30
  // keeps its spelling.
  EXPECT_EQ(db.serialize(), head + "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n2A\n8\n0\n10\n1.50\n20\n2.000\n30\n0\n 11\n"
                            "0.1\n 21\n4.0\n 31\n0.0\n0\nENDSEC\n0\nEOF\n");
  // The handle is not the caller's to change.
  for (auto& f : fields)
    if (f.code == 5) f.value = std::string("2B");
  std::string error;
  EXPECT_FALSE(db.modify(line, fields, &error));
  EXPECT_FALSE(error.empty());
}

TEST(Extents, CoverLinesImagesTextsAndCircles) {
  auto db = loadFixture("r12.dxf");
  ASSERT_TRUE(db);
  cadhost::Extents e;
  for (const cadhost::EntityName& name : db->entities()) {
    const cadhost::Extents one = cadhost::entityExtents(*db, name);
    if (one.empty) continue;
    // The first box found replaces the default one, so the origin does not count as covered unless
    // an entity reaches it. The min and max below then leave that first box's x and y as they are.
    if (e.empty) e = one;
    e.min = {std::min(e.min.x, one.min.x), std::min(e.min.y, one.min.y), 0};
    e.max = {std::max(e.max.x, one.max.x), std::max(e.max.y, one.max.y), 0};
  }
  ASSERT_FALSE(e.empty);
  EXPECT_EQ(e.min.x, 0);
  EXPECT_EQ(e.min.y, -2.25);   // a line's start
  EXPECT_EQ(e.max.y, 5.25);    // the circle at (3, 4) with radius 1.25
  // The text's right edge is only bracketed between 10 and 30, while the other sides are compared
  // exactly.
  EXPECT_GT(e.max.x, 10);      // the text runs on past the longest line
  EXPECT_LT(e.max.x, 30);
}

TEST(EmptyDrawing, IsAnR2018DrawingWithModelSpace) {
  auto db = Database::createEmpty();
  ASSERT_TRUE(db);
  EXPECT_EQ(db->version(), "AC1032");
  EXPECT_TRUE(db->entities().empty());
  // Making an entity needs a model space to put it in, so success here shows that the empty
  // drawing is ready for use, and the walk must then return this one name.
  const auto line = db->makeEntity(std::vector<Field>{{0, std::string("LINE")}, {10, Vector3{}}, {11, Vector3{1, 1, 0}}});
  ASSERT_TRUE(line);
  EXPECT_EQ(db->entities(), std::vector<EntityName>{*line});
}

} // namespace
