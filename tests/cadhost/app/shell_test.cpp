// The program: opening, reading scripts, saving, cancelling, unknown commands, locales.
#include <langinfo.h>
#include <locale.h>

#include "tests/cadhost/app/shell_fixture.h"

namespace shelltest {
namespace {

// The first empty line of the script ends the object selection, and LIST then reports what was
// chosen. Seven objects answer to ALL; the table below has eight entries because the image with
// handle 38 takes two, one for its heading and one for its size and file.
TEST(Program, OpensListsAndEchoesInputAfterPrompts) {
  TempFolder folder;
  const RunResult run = runOnPlan(folder, "list\nall\n\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(contains(run.transcript, "Command: list\nSelect objects: all\n7 found, 7 total\nSelect objects: \n"))
      << run.transcript;
  // In database order, with what each object is.
  const char* lines[] = {
      "LINE  handle 31  layer \"Plan\"  model space\n    from 0,0,0 to 10,0,0",
      "LINE  handle 32  layer \"Gesperrt\"  model space  (locked layer)",
      "CIRCLE  handle 33  layer \"Plan\"  model space\n    center 20,0,0 radius 2",
      "TEXT  handle 34  layer \"Plan\"  model space\n    text \"Label\" at 30,0,0 height 2",
      "IMAGE  handle 38",
      "size 100 x 50 pixels file \"luftbild.tif\"",
      "LINE  handle 3A",
      "LINE  handle 3B  layer \"0\"  paper space \"Layout1\"",
  };
  // Each text is searched from the start of the transcript and must lie strictly after the one
  // before it, so two objects listed in swapped order fail here even though both are found.
  std::size_t last = 0;
  for (const char* line : lines) {
    const std::size_t at = run.transcript.find(line);
    ASSERT_NE(at, std::string::npos) << line << "\n" << run.transcript;
    EXPECT_GT(at, last) << "out of database order: " << line;
    last = at;
  }
  EXPECT_TRUE(run.errors.empty()) << run.errors;
}

TEST(Program, UnreadableDrawingIsRefusedAndNeverOverwritten) {
  const struct {
    const char* name;
    const char* contents; // null: the file does not exist
    const char* inMessage;
  } cases[] = {
      {"missing file", nullptr, "missing.dxf"},
      {"truncated file", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n", "truncated file.dxf"},
      {"group code that is not a number", "  0\nSECTION\nxx\nENTITIES\n  0\nENDSEC\n  0\nEOF\n", "line 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    // The file takes the case's name, so the message must quote a file name with a space in it.
    // The case without contents writes nothing and only names missing.dxf.
    const std::string file = c.contents ? std::string(c.name) + ".dxf" : "missing.dxf";
    if (c.contents) testsupport::writeFile(folder / file, c.contents);
    // Saving onto the drawing itself and saving elsewhere must both leave it alone.
    const RunResult run = testsupport::runCadhost(folder.path(), {file, "--save-as", file}, "line\n0,0\n1,1\n\nsave\n");
    EXPECT_NE(run.status, 0);
    // Messages are counted by their line ends, so a second line on standard error fails the case.
    EXPECT_EQ(occurrences(run.errors, "\n"), 1u) << "one message: " << run.errors;
    EXPECT_TRUE(contains(run.errors, c.inMessage)) << run.errors;
    EXPECT_FALSE(contains(run.transcript, "Command:")) << "no command ran on it";
    // For the missing file, the save option must not create one under the name that could not be
    // opened.
    if (c.contents) EXPECT_EQ(testsupport::readFile(folder / file), c.contents);
    else EXPECT_FALSE(fs::exists(folder / file));
  }
}

TEST(Program, CommandLineErrors) {
  // In order: an option without its value, an unknown option, two drawings, and an option given
  // twice. Each must end with status 2, which sets a wrong command line apart from the status 1 of
  // a failed save. The trace uses the first argument, so a case needs at least one.
  const std::vector<std::string> cases[] = {
      {"--load"}, {"--bogus"}, {"a.dxf", "b.dxf"}, {"--save-as", "x.dxf", "--save-as", "y.dxf"}};
  for (const auto& args : cases) {
    TempFolder folder;
    const RunResult run = testsupport::runCadhost(folder.path(), args, "");
    EXPECT_EQ(run.status, 2) << args.front();
    EXPECT_TRUE(contains(run.errors, "usage: cadhost")) << run.errors;
  }
}

TEST(Program, UnchangedDrawingIsSavedAsItWasRead) {
  // Also shows that an unknown command changes nothing.
  TempFolder folder;
  // The messages show the name in capitals and without its leading underscore: _nosuch is reported
  // as NOSUCH.
  const RunResult run = runOnPlan(folder, "frobnicate\n_nosuch\n", {"--save-as", "out.dxf"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(contains(run.transcript, "Unknown command \"FROBNICATE\".")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "Unknown command \"NOSUCH\".")) << run.transcript;
  // The comparison is byte for byte with the fixture, so a change in spacing, number format or
  // order of the records would fail too.
  EXPECT_EQ(testsupport::readFile(folder / "out.dxf"), testsupport::readFile(fixture("plan.dxf")));
}

TEST(Program, SaveSaveAsAndSaveAsOption) {
  TempFolder folder;
  // The folder has to exist before the run: a save into a folder that is missing fails, as the
  // last SAVEAS of the script shows.
  fs::create_directory(folder / "sub");
  const RunResult run = runOnPlan(folder,
                                  "line\n1.25,2\n3,4.5\n\n"
                                  "saveas\nsub/copy.dxf\n"   // the drawing now has this name
                                  "line\n7,7\n8,8\n\n"
                                  "save\n"                   // writes sub/copy.dxf again
                                  "saveas\nno/such/folder/x.dxf\n",
                                  {"--save-as", "final.dxf"});
  // The status stays 1 although the script goes on to its end and the --save-as file is written
  // afterwards.
  EXPECT_EQ(run.status, 1) << "a save failed in the script";
  EXPECT_TRUE(contains(run.errors, "no/such/folder/x.dxf: cannot be saved")) << run.errors;
  const std::string original = testsupport::readFile(fixture("plan.dxf"));
  EXPECT_EQ(testsupport::readFile(folder / "plan.dxf"), original) << "SAVEAS leaves the opened file alone";
  const std::string copy = testsupport::readFile(folder / "sub/copy.dxf");
  EXPECT_TRUE(contains(copy, "1.25") && contains(copy, "4.5"));
  EXPECT_TRUE(contains(copy, "\n8\n") || contains(copy, "\n8.0\n")) << "SAVE wrote the second line too";
  EXPECT_TRUE(contains(run.transcript, "Cannot save the drawing")) << run.transcript;
  // Nothing is drawn after SAVE, so the file from the option must equal sub/copy.dxf. This also
  // shows that the failed SAVEAS left the drawing unchanged.
  EXPECT_EQ(testsupport::readFile(folder / "final.dxf"), copy);
}

TEST(Program, SaveAsOptionThatFailsReportsAndExitsNonZero) {
  TempFolder folder;
  // The script itself has no failing step, so the status and the single message come from the
  // option alone.
  const RunResult run = runOnPlan(folder, "line\n0,0\n1,1\n\n", {"--save-as", "no/such/folder/out.dxf"});
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(occurrences(run.errors, "\n"), 1u) << run.errors;
  EXPECT_EQ(testsupport::readFile(folder / "plan.dxf"), testsupport::readFile(fixture("plan.dxf")));
}

TEST(Program, QuitEndsTheRunAndSaveAsStillSaves) {
  TempFolder folder;
  const RunResult run = runOnPlan(folder, "line\n0,0\n9,9\n\nquit\nline\n1,1\n2,2\n\n", {"--save-as", "out.dxf"});
  ASSERT_EQ(run.status, 0) << run.errors;
  // The script holds two LINE commands, one on each side of QUIT; a count of 2 would mean that
  // reading went on.
  EXPECT_EQ(occurrences(run.transcript, "Command: line"), 1u) << "nothing runs after QUIT";
  EXPECT_TRUE(contains(testsupport::readFile(folder / "out.dxf"), "\n9\n") ||
              contains(testsupport::readFile(folder / "out.dxf"), "\n9.0\n"));
}

// ^C at every kind of prompt cancels what is in progress and leaves the drawing as it was;
// the count of objects after it shows what stayed.
TEST(Program, CancelAtEachKindOfPrompt) {
  // The scripts spell the cancel key as the two characters ^C on a line of their own. Only the
  // LINE case with two points ends at 8, the 7 objects of the plan plus the one finished segment.
  const struct {
    const char* name;
    const char* script;
    const char* totalAfter; // what "list all" finds afterwards
  } cases[] = {
      {"command prompt", "^C\n", "7 found"},
      {"first point of LINE", "line\n^C\n", "7 found"},
      {"next point of LINE keeps the segments drawn", "line\n0,0\n1,1\n^C\n", "8 found"},
      {"object selection of ERASE", "erase\n#31\n^C\n", "7 found"},
      {"window corner", "erase\nw\n0,0\n^C\n", "7 found"},
      {"base point of COPY", "copy\n#31\n\n^C\n", "7 found"},
      {"second point of COPY", "copy\n#31\n\n0,0\n^C\n", "7 found"},
      {"file name of SAVEAS", "saveas\n^C\n", "7 found"},
      {"variable name of SETVAR", "setvar\n^C\n", "7 found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    // LIST is added after the cancel, so it can only answer if the cancel led back to the command
    // prompt.
    const RunResult run = runOnPlan(folder, std::string(c.script) + "list\nall\n\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(contains(run.transcript, "*Cancel*")) << run.transcript;
    EXPECT_TRUE(contains(run.transcript, std::string(c.totalAfter) + ", ")) << run.transcript;
  }
}

TEST(Program, EndOfScriptInsideACommandEndsCleanly) {
  TempFolder folder;
  // The input ends while LINE still waits for its second point. That counts as a normal end, with
  // status 0, and the save option is still carried out.
  const RunResult run = runOnPlan(folder, "line\n0,0\n", {"--save-as", "out.dxf"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(fs::exists(folder / "out.dxf"));
}

TEST(Program, PointsUseADecimalPointInADecimalCommaLocale) {
  // The locale must exist (scripts/setup.sh generates it), or the test would show nothing.
  locale_t german = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", nullptr);
  // This has to stop the test, because the calls below must not be given a null locale.
  ASSERT_NE(german, nullptr) << "de_DE.UTF-8 is not generated";
  // A locale whose radix character is a point would let the test pass without proving anything.
  EXPECT_STREQ(nl_langinfo_l(RADIXCHAR, german), ",");
  freelocale(german);
  TempFolder folder;
  // A conversion that follows the locale, such as strtod, would stop at the point and read 10.75
  // as 10. The comma already separates the coordinates, so it cannot serve as the decimal sign as
  // well.
  const RunResult run = runOnPlan(folder, "line\n0.5,0.25\n10.75,3\n\nlist\nl\n\n", {"--save-as", "out.dxf"},
                                  {"LC_ALL=de_DE.UTF-8"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(contains(run.transcript, "from 0.5,0.25,0 to 10.75,3,0")) << run.transcript;
  const std::string saved = testsupport::readFile(folder / "out.dxf");
  EXPECT_TRUE(contains(saved, "10.75")) << "written with a decimal point";
  EXPECT_FALSE(contains(saved, "10,75"));
}

TEST(Program, TransparentCommandSeesNestedCmdnames) {
  TempFolder folder;
  // The apostrophe runs SETVAR inside LINE, and CMDNAMES then names both commands. As the variable
  // is read only, no new value is asked for, and 1,1 goes back to LINE as its next point. The
  // second SETVAR runs alone and sees just its own name.
  const RunResult run = runOnPlan(folder, "line\n0,0\n'setvar\ncmdnames\n1,1\n\nsetvar\ncmdnames\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(contains(run.transcript, "CMDNAMES = \"LINE'SETVAR\" (read only)")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "CMDNAMES = \"SETVAR\" (read only)")) << run.transcript;
}

TEST(Program, PointPromptAsksAgainForTextThatIsNoPoint) {
  TempFolder folder;
  // The rejected text must not use up the prompt: 0,0 has to become the first point and 1,0 the
  // second, which the listing of the last object confirms.
  const RunResult run = runOnPlan(folder, "line\nÜberall\n0,0\n1,0\n\nlist\nl\n\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(contains(run.transcript, "Specify first point: Überall\nPoint or option keyword required"))
      << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "from 0,0,0 to 1,0,0")) << run.transcript;
}

} // namespace
} // namespace shelltest
