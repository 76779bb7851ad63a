// COPY, ERASE, tarv-nv and tarv-nh on the editing fixtures (tests/fixtures/make_editing_fixtures.py),
// each checked by ezdxf (check_edits.py): what moved, what is left, what names what, the audit.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

#include "tests/support/run_cadhost.h"

namespace {

namespace fs = std::filesystem;

// One scripted edit and the check of its result. The script and the check are written by hand to
// agree: a displacement or a handle typed in the one must stand in the other.
struct Case {
  const char* name;
  const char* fixture;
  bool module;        // the draw-order commands need Tarvelin
  const char* script;
  // The first word is the check's name and what follows goes to it unchanged, so "copied 3 4 5" is
  // the check copied with the arguments 3 4 5.
  const char* check;  // check_edits.py's check and its arguments after BEFORE AFTER
};

// GoogleTest finds this by its name and prints the parameter with it. The suites below pass no
// name generator, so their tests are numbered, and this text is what tells a failed case from the
// others.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Gives back all that the check printed, errors included, for the caller to search. The exit
// status is not part of the result, so the verdict rests on the text alone. The shell splits the
// arguments, which is why the caller quotes the paths in them.
std::string runCheck(const std::string& arguments) {
  const fs::path script = testsupport::sourceDir() / "tests/cadhost/db/edit/check_edits.py";
  const std::string command = "/usr/bin/python3 " + script.string() + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  // This text holds no line "ok", so a check that could not be started fails the test and says
  // why.
  if (pipe == nullptr) return "cannot run " + command;
  std::string output;
  char buffer[4096];
  // The buffer is not terminated, so each piece is appended by the count read; a count of 0 ends
  // the loop.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  pclose(pipe);
  return output;
}

class Editing : public testing::TestWithParam<Case> {};

// Runs the script on a copy of the fixture in a folder of its own, has the result saved as
// out.dxf, then lets the check compare the two drawings. The cases share no files, so their order
// does not matter.
TEST_P(Editing, LeavesTheDrawingWhole) {
  const Case& c = GetParam();
  testsupport::TempFolder folder;
  fs::copy_file(testsupport::sourceDir() / "tests/fixtures" / c.fixture, folder / "in.dxf");
  std::vector<std::string> args{"in.dxf", "--save-as", (folder / "out.dxf").string()};
  // Only the cases that run the module's commands load it; COPY and ERASE are tested in the bare
  // host.
  if (c.module) {
    args.push_back("--load");
    args.push_back(testsupport::tarvelinArx());
  }
  const auto run = testsupport::runCadhost(folder.path(), args, c.script);
  // Stops here when the run failed, since the check would otherwise be given a drawing that may
  // not have been written.
  ASSERT_EQ(run.status, 0) << run.errors << run.transcript;
  const std::string check(c.check);
  // With no space in the check, find gives npos and substr takes the whole text: "handles" leaves
  // rest empty. "erased 31 32" gives "erased" and " 31 32", whose leading space parts it from the
  // quoted path before it.
  const std::string command = check.substr(0, check.find(' '));
  const std::string rest = check.size() > command.size() ? check.substr(command.size()) : "";
  // The check handles looks at the saved drawing alone; the others take the drawing before and the
  // one after, in that order.
  const std::string drawings = command == "handles" ? " '" + (folder / "out.dxf").string() + "'"
                                                    : " '" + (folder / "in.dxf").string() + "' '" +
                                                          (folder / "out.dxf").string() + "'";
  // The line break in front lets the search for "\nok\n" also match when "ok" is the first line
  // printed.
  const std::string output = "\n" + runCheck(command + drawings + rest);
  EXPECT_NE(output.find("\nok\n"), std::string::npos) << output << run.transcript;
  EXPECT_NE(output.find("audit errors=0 fixes=0\n"), std::string::npos) << output;
}

// The empty line ends the selection. The two points after it give the displacement, here 3,4,5,
// which is what "copied 3 4 5" expects; a change of the point needs a change of those checks.
constexpr const char* kCopyAll = "copy\nALL\n\n0,0\n3,4,5\n";
constexpr const char* kCopyInPlace = "copy\nALL\n\n0,0\n0,0\n";
constexpr const char* kToFrontAll = "tarv-nv\nALL\n\n";

// The R12 drawing edit_r12.dxf runs twice with the same script, because one case holds one check:
// first the handles of the result, then the move.
INSTANTIATE_TEST_SUITE_P(
    Copy, Editing,
    testing::Values(
        Case{"every kind moves as a translation does", "edit_geometry.dxf", false, kCopyAll, "copied 3 4 5"},
        Case{"linked columns go to the copy", "edit_columns.dxf", false, kCopyAll, "copied 3 4 5"},
        Case{"hatch, group, dictionary and 1005", "edit_links.dxf", false, kCopyAll, "copied 3 4 5"},
        Case{"images sharing a definition", "edit_images.dxf", false, kCopyAll, "copied 3 4 5"},
        Case{"in place on the rich drawing", "rich.dxf", false, kCopyInPlace, "copied 0 0 0"},
        Case{"moved on the rich drawing", "rich.dxf", false, kCopyAll, "copied 3 4 5"},
        Case{"R12 without handling: fresh handles", "edit_r12.dxf", false, kCopyAll, "handles"},
        Case{"R12 without handling: moved", "edit_r12.dxf", false, kCopyAll, "copied 3 4 5"},
        Case{"R12 with a locked layer", "r12.dxf", false, kCopyAll, "copied 3 4 5"},
        Case{"R2018 with a locked layer and layouts", "r2018.dxf", false, kCopyAll, "copied 3 4 5"}));

// The handles after "recreated" repeat those the script picks with #; the cases that take the
// whole drawing name none. The AutoLISP case hands the command a ready selection set instead of
// answering its prompt.
INSTANTIATE_TEST_SUITE_P(
    DrawOrder, Editing,
    testing::Values(
        Case{"to the front: links", "edit_links.dxf", true, kToFrontAll, "recreated"},
        Case{"to the front: sort table", "edit_sortents.dxf", true, kToFrontAll, "recreated"},
        Case{"to the front: columns", "edit_columns.dxf", true, kToFrontAll, "recreated"},
        Case{"to the front: images", "edit_images.dxf", true, kToFrontAll, "recreated"},
        Case{"to the front: every kind", "edit_geometry.dxf", true, kToFrontAll, "recreated"},
        Case{"to the front: rich drawing", "rich.dxf", true, kToFrontAll, "recreated"},
        Case{"to the front from AutoLISP", "rich.dxf", true, "(tarv-nv (ssget \"_X\"))\n", "recreated"},
        Case{"hatch behind everything", "rich.dxf", true, "tarv-nh\n#30\n\n\n", "recreated 30"},
        Case{"boundary, group member and 1005 target behind", "rich.dxf", true,
             "tarv-nh\n#2F\n#31\n#38\n\n\n", "recreated 2F 31 38"},
        Case{"a sorted line behind", "edit_sortents.dxf", true, "tarv-nh\n#2F\n\n\n", "recreated 2F"},
        Case{"to the front: leader, multileader, clipped image", "edit_annotated.dxf", true, kToFrontAll,
             "recreated"},
        Case{"a leader's annotation behind", "edit_annotated.dxf", true, "tarv-nh\n#2F\n\n\n", "recreated 2F"},
        Case{"the clipped image behind", "edit_annotated.dxf", true, "tarv-nh\n#41\n\n\n", "recreated 41"},
        Case{"to the front: links the named objects do not know", "edit_dangling.dxf", true, kToFrontAll,
             "recreated"},
        Case{"a line owning a listed object behind", "edit_dangling.dxf", true, "tarv-nh\n#4F\n\n\n",
             "recreated 4F"},
        Case{"to the front: R12 with a locked layer", "r12.dxf", true, kToFrontAll, "recreated"},
        Case{"to the front: R2018 with layouts", "r2018.dxf", true, kToFrontAll, "recreated"}));

// Each script picks its objects by handle, one a line, and an empty line ends the selection. The
// check gets the same handles without the #.
INSTANTIATE_TEST_SUITE_P(
    Erase, Editing,
    testing::Values(Case{"a hatch's boundary", "edit_links.dxf", false, "erase\n#2F\n\n", "erased 2F"},
                    Case{"an associative hatch", "edit_links.dxf", false, "erase\n#30\n\n", "erased 30"},
                    Case{"a group member", "edit_links.dxf", false, "erase\n#31\n\n", "erased 31"},
                    Case{"every member of a group", "edit_links.dxf", false, "erase\n#31\n#32\n\n", "erased 31 32"},
                    Case{"a line with a dictionary", "edit_links.dxf", false, "erase\n#34\n\n", "erased 34"},
                    Case{"an image of three", "edit_images.dxf", false, "erase\n#34\n\n", "erased 34"},
                    Case{"inserts their block lists", "edit_dangling.dxf", false, "erase\n#33\n#37\n\n",
                         "erased 33 37"},
                    Case{"a styled dimension, a line an xrecord names, a line a field list knows",
                         "edit_dangling.dxf", false, "erase\n#39\n#4D\n#4F\n\n", "erased 39 4D 4F"},
                    Case{"a section object with its settings", "edit_dangling.dxf", false, "erase\n#56\n\n",
                         "erased 56"},
                    Case{"a sorted line", "edit_sortents.dxf", false, "erase\n#2F\n#31\n\n", "erased 2F 31"}));

} // namespace
