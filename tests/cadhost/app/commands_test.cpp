// The built-in commands, and acedCommand's copy sequence as the module runs it.
#include "tests/cadhost/app/shell_fixture.h"

namespace shelltest {
namespace {

// ERASE leaves out the locked object and carries on with the rest instead of refusing the whole
// selection. "All" takes the 7 objects of the drawing: 6 go and 1 is refused, so the LIST that
// follows must find exactly 1, the line with handle 32. That LIST checks what ERASE did, not just
// what it said.
TEST(Commands, EraseRefusesObjectsOnLockedLayers) {
  TempFolder folder;
  const RunResult run = runOnPlan(folder, "erase\nall\n\nlist\nall\n\n", {"--save-as", "out.dxf"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(contains(run.transcript, "1 object is on a locked layer and was not erased.")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "6 objects erased.")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "1 found, 1 total\n")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "LINE  handle 32")) << run.transcript;
}

TEST(Commands, ListShowsNoControlCharacterFromTheFile) {
  TempFolder folder;
  // The raw string hands \x1b and \x07 to Python as written, and Python turns them into ESC and
  // BEL. The layer name then holds a terminal sequence that sets a colour, and the text one that
  // sets a window title.
  const auto [status, output] = runPython(folder, R"(import ezdxf, sys
d = ezdxf.new("R2018")
d.layers.add("L\x1b[31m")
d.modelspace().add_text("A\x1b]0;title\x07B", dxfattribs={"layer": "L\x1b[31m"})
d.saveas(sys.argv[1])
)", {(folder / "controls.dxf").string()});
  ASSERT_EQ(status, 0) << output;
  const RunResult run = testsupport::runCadhost(folder.path(), {"controls.dxf"}, "list\nall\n\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  // The doubled backslash expects visible characters: ESC must be listed as \x1B, with upper-case
  // digits.
  EXPECT_TRUE(contains(run.transcript, "layer \"L\\x1B[31m\"")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "text \"A\\x1B]0;title\\x07B\"")) << run.transcript;
  // With a single backslash this looks for the raw ESC character, anywhere in the transcript and
  // not just in the LIST output.
  EXPECT_FALSE(contains(run.transcript, "\x1b")) << run.transcript;
}

// U drops the segment to 2,2 and returns to its start, so 3,3 is joined to 1,0. The 7 objects of
// the drawing and the 2 lines that stay make the 9 found.
TEST(Commands, LineDrawsSegmentsAndUndoTakesTheLastBack) {
  TempFolder folder;
  const RunResult run = runOnPlan(folder, "line\n0,0\n1,0\n2,2\nu\n3,3\n\nlist\nall\n\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(contains(run.transcript, "9 found")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "from 0,0,0 to 1,0,0")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "from 1,0,0 to 3,3,0")) << run.transcript;
  EXPECT_FALSE(contains(run.transcript, "to 2,2,0")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "2 lines drawn.")) << run.transcript; // what stays, once the command ends
}

// What ezdxf finds in the saved drawing: every entity as "TYPE x,y space" in database order,
// whether each IMAGE has a reactor of its own, and the audit.
const char* const kReadBack = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for layout in [doc.modelspace()] + [l for l in doc.layouts if l.name != "Model"]:
    for e in layout:
        p = e.dxf.insert if e.dxftype() in ("TEXT", "IMAGE") else (e.dxf.center if e.dxftype() == "CIRCLE" else e.dxf.start)
        print(e.dxftype(), "%g,%g" % (p.x, p.y), layout.name)
reactors = [e.dxf.image_def_reactor_handle for e in doc.modelspace().query("IMAGE")]
print("reactors", len(reactors), len(set(reactors)))
for r in reactors:
    reactor = doc.entitydb.get(r)
    print("reactor", reactor.dxftype() if reactor else None)
auditor = doc.audit()
print("audit errors", len(auditor.errors))
)";

// Each of the 7 objects chosen must fall under one of the three messages: 1 locked, 1 outside the
// current space, 5 copied. The displacement is the second point minus the base point, here 100,10,
// so the circle at 20,0 is copied to 120,10.
TEST(Commands, CopyByDisplacementRefusesLockedLayersAndOtherSpace) {
  TempFolder folder;
  const RunResult run = runOnPlan(folder, "copy\nall\n\n0,0\n100,10\n", {"--save-as", "out.dxf"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(contains(run.transcript, "1 object is on a locked layer and was not copied.")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "1 object is outside the current space and was not copied."))
      << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "5 objects copied.")) << run.transcript;
  const auto [status, out] = runPython(folder, kReadBack, {(folder / "out.dxf").string()});
  ASSERT_EQ(status, 0) << out;
  // Copies follow the originals in the same order. The locked line at 0,5 has no partner at
  // 100,15, and Layout1 still holds one line. "reactors 2 2" gives the images and their distinct
  // reactor handles: a copy sharing its original's reactor would give "2 1".
  EXPECT_EQ(out,
            "LINE 0,0 Model\nLINE 0,5 Model\nCIRCLE 20,0 Model\nTEXT 30,0 Model\nIMAGE 40,0 Model\n"
            "LINE 40,0 Model\n"
            "LINE 100,10 Model\nCIRCLE 120,10 Model\nTEXT 130,10 Model\nIMAGE 140,10 Model\nLINE 140,10 Model\n"
            "LINE 0,0 Layout1\n"
            "reactors 2 2\nreactor IMAGEDEF_REACTOR\nreactor IMAGEDEF_REACTOR\naudit errors 0\n");
}

TEST(Commands, CopyWithZeroDisplacementPutsExactCopiesOnTopInDrawOrder) {
  TempFolder folder;
  // Chosen out of database order: the copies keep the draw order of the originals.
  const RunResult run = runOnPlan(folder, "copy\n#3A\n#31\n\n0,0\n0,0\nlist\nall\n\n", {"--save-as", "out.dxf"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string t = run.transcript;
  // Copies on top have the coordinates of their originals, so the search starts at the entry of
  // handle 3B, past the originals. Without such an entry the inner find gives npos, the outer one
  // then does too, and the assertions below fail.
  const std::size_t copyOf31 = t.find("from 0,0,0 to 10,0,0", t.find("LINE  handle 3B"));
  const std::size_t copyOf3A = t.find("from 40,0,0 to 50,5,0", t.find("LINE  handle 3B"));
  ASSERT_NE(copyOf31, std::string::npos) << t;
  ASSERT_NE(copyOf3A, std::string::npos) << t;
  // Copies made in the order of choice would list the one of 3A first and fail here.
  EXPECT_LT(copyOf31, copyOf3A) << t;
  EXPECT_TRUE(contains(t, "9 found")) << t;
}

// Enter at the second point makes the base point 2,3 itself the displacement: the line from 0,0 to
// 10,0 is copied to 2,3 and 12,3. LIST with L picks the last object, which is the copy.
TEST(Commands, CopyEnterAtSecondPointUsesTheBasePointAsDisplacement) {
  TempFolder folder;
  const RunResult run = runOnPlan(folder, "copy\n#31\n\n2,3\n\nlist\nl\n\n");
  EXPECT_TRUE(contains(run.transcript, "from 2,3,0 to 12,3,0")) << run.transcript;
}

TEST(Commands, SetvarShowsAndChangesVariables) {
  const struct {
    const char* script;
    const char* expected;
  } cases[] = {
      {"setvar\ncmdecho\n0\nsetvar\ncmdecho\n\n", "New value for CMDECHO <0>: "},
      {"setvar\ncmdecho\n7\n", "Value not accepted for CMDECHO."},
      {"setvar\ntextsize\n\n", "New value for TEXTSIZE <2.5>: "},
      {"setvar\ntextsize\n3.5\nsetvar\ntextsize\n\n", "New value for TEXTSIZE <3.5>: "},
      {"setvar\nnosuch\n", "Unknown variable NOSUCH."},
      {"setvar\ncmdnames\n", "CMDNAMES = \"SETVAR\" (read only)"},
  };
  // Each case runs in a session of its own, so a value set by one case is not the default shown in
  // the next. Where a change is checked, the script calls SETVAR a second time and reads the value
  // between the angle brackets.
  for (const auto& c : cases) {
    TempFolder folder;
    const RunResult run = runOnPlan(folder, c.script);
    EXPECT_TRUE(contains(run.transcript, c.expected)) << c.script << "\n" << run.transcript;
  }
}

TEST(Commands, CommandsListsBuiltinsAndModuleGroups) {
  TempFolder folder;
  const RunResult run = runOnPlan(folder, "commands\n", {"--load", testsupport::tarvelinArx()});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(contains(run.transcript, "Built-in commands: LINE ERASE COPY LIST")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "Group Tarvelin:\n")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "  tarv-nh  (local name tarv-nh)")) << run.transcript;
}

TEST(Commands, ArxloadAndArxunload) {
  TempFolder folder;
  testsupport::writeFile(folder / "fake.arx", "not a module");
  // The text file comes first, to show that a failed load does not end the run: the script goes on
  // and the status is still 0. ARXUNLOAD takes the module's name, not the path it was loaded from.
  const RunResult run = runOnPlan(folder, std::string("arxload\nfake.arx\narxload\n") + testsupport::tarvelinArx() +
                                              "\narxunload\nTarvelin\ntarv-nv\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(contains(run.transcript, "Unknown command \"TARV-NV\".")) << "unloading drops the commands\n"
                                                                        << run.transcript;
}

// tarv-nv through acedCommand's copy sequence: the chosen object is copied on top and the
// original erased; the nested copy runs without echo and CMDECHO is 1 again afterwards.
TEST(Commands, ModuleCopySequenceThroughAcedCommand) {
  TempFolder folder;
  const RunResult run = runOnPlan(folder, "tarv-nv\n#31\n\nlist\nall\n\nsetvar\ncmdecho\n\n",
                                  {"--load", testsupport::tarvelinArx()});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string t = run.transcript;
  EXPECT_FALSE(contains(t, "Command: ._copy")) << "CMDECHO 0 hides the nested command\n" << t;
  EXPECT_FALSE(contains(t, "LINE  handle 31")) << "the original is erased\n" << t;
  // The copy has the same end points as the erased original, so only its place in the list and its
  // handle tell them apart.
  const std::size_t last = t.rfind("from 0,0,0 to 10,0,0");
  ASSERT_NE(last, std::string::npos) << t;
  // If handle 3B were not listed, find would give npos, the largest value, and the comparison
  // would fail as it should.
  EXPECT_GT(last, t.find("LINE  handle 3B")) << "the copy is the newest object\n" << t;
  // One object copied and one erased leave the count at 7; 8 would mean that the original is still
  // there.
  EXPECT_TRUE(contains(t, "7 found")) << t;
  EXPECT_TRUE(contains(t, "New value for CMDECHO <1>: ")) << t;
}

} // namespace
} // namespace shelltest
