// Picking by point and handle, and the words of an object selection, seen through LIST.
#include "tests/cadhost/app/shell_fixture.h"

namespace shelltest {
namespace {

// The handles LIST printed, in order.
std::vector<std::string> listedHandles(const std::string& transcript) {
  // A handle is the text between the marker and the next space: "  handle 3A " gives 3A. A handle
  // listed twice appears twice, so the tests also see duplicates.
  std::vector<std::string> handles;
  const std::string marker = "  handle ";
  for (std::size_t at = transcript.find(marker); at != std::string::npos; at = transcript.find(marker, at + 1)) {
    const std::size_t start = at + marker.size();
    handles.push_back(transcript.substr(start, transcript.find(' ', start) - start));
  }
  return handles;
}

using Handles = std::vector<std::string>;

TEST(Selection, PicksByPointHitTheTopmostObjectWithinTolerance) {
  // The extents are about 50 x 7 units, so the default tolerance is about 0.05.
  const struct {
    const char* name;
    const char* answer;
    Handles expected;
  } cases[] = {
      {"on a line", "5,0", {"31"}},
      {"near a line, within tolerance", "5,0.03", {"31"}},
      {"beside a line, outside tolerance", "5,0.5", {}},
      {"on a circle", "22,0", {"33"}},
      {"inside a circle is not on it", "20,0", {}},
      {"text insertion point", "30,0", {"34"}},
      {"inside the text's box", "32,1.5", {"34"}},
      {"inside the image", "42,4", {"38"}},
      {"near the image frame, just outside", "39.97,2", {"38"}},
      {"the newer line over the image wins", "44,2", {"3A"}},
      {"paper space is not the current space", "2,2", {}},
      {"line on a locked layer can be picked", "5,5", {"32"}},
      {"handle", "#33", {"33"}},
      {"handle in lower case with leading zeros", "#003a", {"3A"}},
      {"handle of a paper-space object", "#3B", {"3B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    // The empty line after the answer ends the selection, and LIST then prints what was chosen.
    const RunResult run = runOnPlan(folder, std::string("list\n") + c.answer + "\n\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(listedHandles(run.transcript), c.expected) << run.transcript;
    // An empty list alone would also result if LIST had never run, so the message is checked as
    // well.
    if (c.expected.empty()) {
      EXPECT_TRUE(contains(run.transcript, "Nothing found.")) << run.transcript;
    }
  }
}

TEST(Selection, PickboxSetsTheTolerance) {
  TempFolder folder;
  const RunResult run = runOnPlan(folder, "setvar\npickbox\n0.6\nlist\n5,0.5\n\n");
  EXPECT_EQ(listedHandles(run.transcript), Handles{"31"}) << run.transcript;
}

TEST(Selection, HandlesThatNameNoEntity) {
  const struct {
    const char* answer;
    const char* message;
  } cases[] = {
      {"#FFFF", "No object with handle FFFF."},
      {"#1", "No object with handle 1."}, // a table, not a graphical entity
  };
  for (const auto& c : cases) {
    TempFolder folder;
    const RunResult run = runOnPlan(folder, std::string("list\n") + c.answer + "\n\n");
    EXPECT_TRUE(contains(run.transcript, c.message)) << run.transcript;
    // Besides the message, nothing may be listed: a refused handle must not select some other
    // object.
    EXPECT_TRUE(listedHandles(run.transcript).empty());
  }
}

TEST(Selection, SelectionWords) {
  const struct {
    const char* name;
    const char* answers; // lines after "list"
    Handles expected;    // LIST prints in database order
  } cases[] = {
      {"ALL takes model and paper space", "all\n", {"31", "32", "33", "34", "38", "3A", "3B"}},
      {"window: wholly inside", "w 0,-1 11,6\n", {"31", "32"}},
      {"window asks for its corners", "w\n-1,-1\n11,1\n", {"31"}},
      {"crossing: inside or crossing", "c 9,-1 19,1\n", {"31", "33"}},
      {"crossing does not take a circle around the window", "c 19.5,-0.5 20.5,0.5\n", {}},
      {"crossing a diagonal line only where it passes", "c 44,0 45,0.5\n", {"38"}},
      {"last is the newest of the current space", "l\n", {"3A"}},
      {"points and handles add up", "5,0\n#34\n", {"31", "34"}},
      {"a duplicate counts once", "#31\n5,0\n", {"31"}},
      {"what is chosen before ALL is not taken twice", "#34\nall\n", {"31", "32", "33", "34", "38", "3A", "3B"}},
      {"an invalid word is refused and the selection goes on", "everything\n#33\n", {"33"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    // The answers already end with a newline, so the one added here makes the empty line that ends
    // the selection.
    const RunResult run = runOnPlan(folder, std::string("list\n") + c.answers + "\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(listedHandles(run.transcript), c.expected) << run.transcript;
  }
}

TEST(Selection, PreviousIsTheLastSelectionWithoutErasedObjects) {
  TempFolder folder;
  // ERASE takes 31 and refuses 32 on its locked layer; P then finds 32 alone.
  const RunResult run = runOnPlan(folder, "list\n#34\n\nerase\n#31\n#32\n\nlist\np\n\n");
  // The 34 comes from the first LIST and the 32 from the second, which shows that P follows the
  // selection made for ERASE and not the one before it.
  EXPECT_EQ(listedHandles(run.transcript), (Handles{"34", "32"})) << run.transcript;
}

TEST(Selection, DuplicateReportAndEmptySelection) {
  TempFolder folder;
  const RunResult run = runOnPlan(folder, "list\n#31\n#31\n\nerase\n\nlist\nall\n\n");
  EXPECT_TRUE(contains(run.transcript, "1 found (1 duplicate), 1 total")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "7 found, 7 total")) << "ERASE with nothing selected erased nothing";
}

} // namespace
} // namespace shelltest
