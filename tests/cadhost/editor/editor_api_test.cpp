// The editor functions of the host interface as a module calls them: input from a script text,
// output captured from the transcript, on the shell tests' drawing plan.dxf (see
// tests/cadhost/app/shell_fixture.h for its objects).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cadhost/app/program.h"
#include "cadhost/io/console.h"
#include "cadhost/session/session.h"
#include "cadhost/db/database.h"
#include "cadhost/editor/system_variables.h"
#include "cadhost/editor/temporary_graphics.h"
#include "host/arx.h"

namespace {

using namespace cadhost;

// Each test works on a freshly loaded plan. The drawing, the system variables, the temporary
// vectors and the script are reached through free functions rather than held here, so SetUp puts
// the first three back and withInput supplies the script for each call.
class EditorApi : public ::testing::Test {
protected:
  void SetUp() override {
    connectRooms(); // acedCommand runs commands through the program's runner
    LoadResult loaded = Database::load(PLAN_DXF);
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs without its
    // drawing.
    ASSERT_TRUE(loaded.drawing) << loaded.error;
    setDrawing(std::move(loaded.drawing));
    // Tests change CMDECHO and TEXTSIZE; without this reset their values would carry over into the
    // next test of the same process.
    systemVariables() = SessionVariables{};
    clearTemporaryVectors();
  }
  // Feeds the script, runs the call and gives back what it printed.
  template <typename Call>
  std::string withInput(const std::string& script, Call call) {
    // The script must be in place before the call, which takes its answers from it. The call hands
    // its status back through a variable its lambda captures, since the return value here is the
    // printed text.
    useScriptText(script);
    ::testing::internal::CaptureStdout();
    call();
    // Output still held back has to reach stdout before the capture ends, or it would be missing
    // from the result.
    flushOutput();
    return ::testing::internal::GetCapturedStdout();
  }
  std::string handleOf(const ads_name name) { return drawing().handle({name[0], name[1]}); }
};

// Each case runs one prompt against a script. The input is UTF-8 and the result Latin-1, so the
// two bytes of ö arrive as the single byte F6. At most 132 characters are accepted; with the
// closing NUL that makes 133 bytes, and nothing beyond them may be touched.
TEST_F(EditorApi, GetStringKeepsItsBufferAndConvertsToLatin1) {
  const std::string tooLong(200, 'x');
  const struct {
    const char* name;
    int spacesAllowed;
    std::string input;
    int status;
    std::string result;
  } cases[] = {
      {"a blank ends the answer", 0, "zwei Wörter\n", RTNORM, "zwei"},
      {"blanks allowed", 1, "zwei Wörter\n", RTNORM, "zwei W\xF6rter"},
      {"Enter", 0, "\n", RTNORM, ""},
      {"cancel", 1, "^C\n", RTCAN, ""},
      {"end of input", 1, "", RTCAN, ""},
      {"too long is asked again", 1, tooLong + "\nkurz\n", RTNORM, "kurz"},
      {"132 characters fit", 1, std::string(132, 'y') + "\n", RTNORM, std::string(132, 'y')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char buffer[256];
    // The fill pattern makes a stray write visible: bytes 133 to 255 must still hold 0x55 after
    // the call, whatever its status.
    std::memset(buffer, 0x55, sizeof buffer);
    int status = 0;
    const std::string out = withInput(c.input, [&] { status = acedGetString(c.spacesAllowed, "\nText: ", buffer); });
    EXPECT_EQ(status, c.status);
    // After a cancel or the end of input only the status and the untouched tail count; the text in
    // the buffer is left unchecked.
    if (status == RTNORM) {
      EXPECT_EQ(std::string(buffer), c.result);
    }
    for (std::size_t i = 133; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 0x55) << "written past 133 bytes at " << i;
  }
}

// Follows one set from selection through removal to release, and then uses its name again. Every
// call on a name that is freed or altered must answer RTERROR.
TEST_F(EditorApi, SelectionSetsRefuseFreedAndForgedNames) {
  ads_name all;
  ASSERT_EQ(acedSSGet("_X", nullptr, nullptr, nullptr, all), RTNORM);
  std::int32_t length = 0;
  ASSERT_EQ(acedSSLength(all, &length), RTNORM);
  EXPECT_EQ(length, 7);
  std::vector<std::string> handles;
  for (std::int32_t i = 0; i < length; ++i) {
    ads_name e;
    ASSERT_EQ(acedSSName(all, i, e), RTNORM);
    handles.push_back(handleOf(e));
  }
  EXPECT_EQ(handles, (std::vector<std::string>{"31", "32", "33", "34", "38", "3A", "3B"})) << "database order";
  ads_name entity;
  // Valid positions run from 0 to length - 1, here 0 to 6, so both neighbours of that range are
  // tried.
  EXPECT_EQ(acedSSName(all, -1, entity), RTERROR);
  EXPECT_EQ(acedSSName(all, 7, entity), RTERROR);

  // Position 2 holds handle 33. Once it is deleted the gap closes and the same position names 34.
  ASSERT_EQ(acedSSName(all, 2, entity), RTNORM);
  EXPECT_EQ(acedSSDel(entity, all), RTNORM);
  EXPECT_EQ(acedSSDel(entity, all), RTERROR) << "no longer a member";
  ads_name third;
  ASSERT_EQ(acedSSName(all, 2, third), RTNORM);
  EXPECT_EQ(handleOf(third), "34") << "the next member moved up";

  // Only the second half of the name differs from the live set, so a match on the first half alone
  // must not be enough.
  ads_name forged = {all[0], all[1] + 1};
  EXPECT_EQ(acedSSLength(forged, &length), RTERROR);
  EXPECT_EQ(acedSSFree(all), RTNORM);
  EXPECT_EQ(acedSSLength(all, &length), RTERROR) << "freed";
  EXPECT_EQ(acedSSName(all, 0, entity), RTERROR);
  EXPECT_EQ(acedSSDel(entity, all), RTERROR);
  EXPECT_EQ(acedSSFree(all), RTERROR) << "freed twice";

  ads_name added;
  // The entity name outlives the set it was read from. A null set asks for a new one, which starts
  // with this entity as its single member.
  ASSERT_EQ(acedSSAdd(entity, nullptr, added), RTNORM);
  ASSERT_EQ(acedSSLength(added, &length), RTNORM);
  EXPECT_EQ(length, 1);
  ads_name bogus = {1 << 20, 3};
  EXPECT_EQ(acedSSAdd(bogus, added, added), RTERROR) << "not an entity of the drawing";
  acedSSFree(added);
}

// Runs acedSSGet without prompts, by mode, corner points and filter chain. A selection that finds
// nothing is reported as RTERROR, not as an empty set, so it has the same status as an unknown
// mode or a filter code that is not supported. The type list shows that names match regardless of
// case and that a comma separates alternatives.
TEST_F(EditorApi, SsgetModesAndFilters) {
  const double p1[3] = {-1, -1, 0}, p2[3] = {11, 6, 0};
  const struct {
    const char* name;
    const char* mode;
    const double* a;
    const double* b;
    std::vector<std::pair<short, const char*>> filter;
    int status;
    std::int32_t length;
  } cases[] = {
      {"all lines", "_X", nullptr, nullptr, {{0, "LINE"}}, RTNORM, 4},
      {"a type list", "X", nullptr, nullptr, {{0, "circle,text"}}, RTNORM, 2},
      {"by layer", "_X", nullptr, nullptr, {{8, "gesperrt"}}, RTNORM, 1},
      {"nothing matches", "_X", nullptr, nullptr, {{0, "HATCH"}}, RTERROR, 0},
      {"an unsupported filter code", "_X", nullptr, nullptr, {{62, "1"}}, RTERROR, 0},
      {"window", "_W", p1, p2, {}, RTNORM, 2},
      {"window without points", "_W", nullptr, nullptr, {}, RTERROR, 0},
      {"last", "_L", nullptr, nullptr, {}, RTNORM, 1},
      {"unknown mode", "_Q", nullptr, nullptr, {}, RTERROR, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Sized once and never grown, because each node points at its neighbour inside this vector.
    std::vector<EntityList> nodes(c.filter.size());
    std::vector<std::string> texts;
    // The nodes keep pointers into these strings. Without the reserve, growth would move the
    // strings, and a short text stored inside its string object would leave its node pointing at
    // freed memory.
    texts.reserve(c.filter.size());
    for (std::size_t i = 0; i < c.filter.size(); ++i) {
      texts.emplace_back(c.filter[i].second);
      nodes[i].restype = c.filter[i].first;
      nodes[i].resval.rstring = texts.back().data();
      // The last node ends the chain with a null pointer; a filter of one entry is a single node
      // without a successor.
      nodes[i].rbnext = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
    }
    ads_name set;
    EXPECT_EQ(acedSSGet(c.mode, c.a, c.b, nodes.empty() ? nullptr : nodes.data(), set), c.status);
    // A failed call yields no set, so there is nothing to measure or free.
    if (c.status != RTNORM) continue;
    std::int32_t length = 0;
    ASSERT_EQ(acedSSLength(set, &length), RTNORM);
    EXPECT_EQ(length, c.length);
    acedSSFree(set);
  }
}

// The empty line ends the selection. With #31 picked before it the set is returned; with nothing
// picked, or a point that hits nothing, the answer is RTERROR. Escape and the end of the script
// both count as a cancel.
TEST_F(EditorApi, InteractiveSsgetIsNormalOnlyWithSomethingSelected) {
  const struct {
    const char* input;
    int status;
  } cases[] = {{"#31\n\n", RTNORM}, {"\n", RTERROR}, {"^C\n", RTCAN}, {"99,99\n\n", RTERROR}, {"", RTCAN}};
  for (const auto& c : cases) {
    ads_name set;
    int status = 0;
    withInput(c.input, [&] { status = acedSSGet(nullptr, nullptr, nullptr, nullptr, set); });
    EXPECT_EQ(status, c.status) << c.input;
    if (status == RTNORM) acedSSFree(set);
  }
}

TEST_F(EditorApi, VariablesAndTheirTypes) {
  EntityList value{};
  {
    // Both objects mark a command as running for as long as they live. The inner one is appended
    // after an apostrophe, and names come back in capitals. Leaving the block ends both, which is
    // why CMDNAMES is empty afterwards.
    RunningCommand outer("tarv-nh");
    RunningCommand inner("copy");
    ASSERT_EQ(acedGetVar("cmdnames", &value), RTNORM);
    ASSERT_EQ(value.restype, RTSTR);
    EXPECT_STREQ(value.resval.rstring, "TARV-NH'COPY");
    // A string result belongs to the caller and is released with acad_free, the empty one below
    // included.
    acad_free(value.resval.rstring);
  }
  ASSERT_EQ(acedGetVar("CMDNAMES", &value), RTNORM);
  EXPECT_STREQ(value.resval.rstring, "") << "no command runs";
  acad_free(value.resval.rstring);

  ASSERT_EQ(acedGetVar("TEXTSIZE", &value), RTNORM);
  EXPECT_EQ(value.restype, RTREAL);

  EntityList set{};
  set.restype = RTSHORT;
  set.resval.rint = 0;
  EXPECT_EQ(acedSetVar("CMDECHO", &set), RTNORM);
  ASSERT_EQ(acedGetVar("CMDECHO", &value), RTNORM);
  EXPECT_EQ(value.restype, RTSHORT);
  EXPECT_EQ(value.resval.rint, 0);
  // The type is right but the value is out of range for CMDECHO, so it is refused.
  set.resval.rint = 5;
  EXPECT_EQ(acedSetVar("CMDECHO", &set), RTERROR);
  set.restype = RTSTR;
  set.resval.rstring = const_cast<char*>("x");
  EXPECT_EQ(acedSetVar("CMDECHO", &set), RTERROR) << "wrong type";
  // The value is still a string, the type CMDNAMES has, so a wrong type cannot be the cause of
  // this refusal.
  EXPECT_EQ(acedSetVar("CMDNAMES", &set), RTERROR) << "read only";
  EXPECT_EQ(acedGetVar("NOSUCHVAR", &value), RTERROR);
  set.restype = RTREAL;
  set.resval.rreal = 3.5;
  EXPECT_EQ(acedSetVar("TEXTSIZE", &set), RTNORM);
  ASSERT_EQ(acedGetVar("TEXTSIZE", &value), RTNORM);
  EXPECT_EQ(value.resval.rreal, 3.5);
}

TEST_F(EditorApi, CopySequenceThroughAcedCommand) {
  const double zero[3] = {0, 0, 0};
  const auto before = drawing().entities().size();
  ads_name set;
  // Picks two lines by handle: 31, which can be copied, and 3B, which lies in paper space.
  ASSERT_EQ(withInput("#31\n#3B\n\n", [&] { acedSSGet(nullptr, nullptr, nullptr, nullptr, set); }).empty(), false);

  EntityList echo{};
  echo.restype = RTSHORT;
  echo.resval.rint = 0;
  acedSetVar("CMDECHO", &echo);
  int status = 0;
  std::string out = withInput("", [&] {
    // The arguments are pairs of type and value, closed by a 0. After the command name come the
    // set, an empty string as the Enter that ends the selection, and the two points of the
    // displacement. The script is empty, so every answer has to come from this list.
    status = acedCommand(RTSTR, "._copy", RTPICKS, set, RTSTR, "", RTPOINT, zero, RTPOINT, zero, 0);
  });
  EXPECT_EQ(status, RTNORM);
  // Two objects went in and one came out: the count rises by 1, not 2.
  EXPECT_EQ(drawing().entities().size(), before + 1) << "the paper-space line is refused";
  const auto last = *drawing().lastEntity();
  EXPECT_EQ(drawing().type(last), "LINE");
  EXPECT_NE(drawing().handle(last), "31");
  EXPECT_EQ(drawing().fields(last).size(), drawing().fields(*drawing().byHandle("31")).size());
  EXPECT_FALSE(out.find("Select objects") != std::string::npos) << "CMDECHO 0: no prompts\n" << out;
  EXPECT_TRUE(out.find("outside the current space") != std::string::npos) << out;

  echo.resval.rint = 1;
  acedSetVar("CMDECHO", &echo);
  // The list stops where copy wants its points and the script has nothing to add, so the command
  // is cancelled before it changes the drawing. With CMDECHO at 1 the prompts now appear in the
  // output.
  out = withInput("", [&] { status = acedCommand(RTSTR, "._copy", RTPICKS, set, RTSTR, "", 0); });
  EXPECT_EQ(status, RTCAN) << "too few values end the command";
  EXPECT_EQ(drawing().entities().size(), before + 1) << "nothing copied";
  EXPECT_TRUE(out.find("Command: ._copy\nSelect objects: (selection set)\n") != std::string::npos) << out;

  EXPECT_EQ(acedCommand(RTSTR, "._nosuch", 0), RTERROR);
  EXPECT_EQ(acedCommand(RTPOINT, zero, 0), RTERROR) << "a value where a command belongs";
  acedSSFree(set);
}

// Temporary vectors can be cleared in two ways, by the redraw command and by acedRedraw with a
// null name. A vector is drawn anew before the second, so that it has something to clear.
TEST_F(EditorApi, RedrawClearsTemporaryVectors) {
  const double a[3] = {0, 0, 0}, b[3] = {1.5, 2, 0};
  std::string out = withInput("", [&] { acedGrDraw(a, b, 1, 1); });
  EXPECT_EQ(out, "[temporary vector 0,0,0 to 1.5,2,0, colour 1, highlighted]\n");
  ASSERT_EQ(temporaryVectors().size(), 1u);
  out = withInput("", [&] { EXPECT_EQ(acedCommand(RTSTR, "._redraw", 0), RTNORM); });
  EXPECT_TRUE(temporaryVectors().empty());
  acedGrDraw(a, b, 2, 0);
  EXPECT_EQ(acedRedraw(nullptr, 0), RTNORM);
  EXPECT_TRUE(temporaryVectors().empty());
}

TEST_F(EditorApi, OutputIsLatin1ToUtf8AndAlertWaitsForEnter) {
  // The Latin-1 byte C4 must come out as the two UTF-8 bytes C3 84, while the formatted numbers
  // pass through unchanged.
  std::string out = withInput("", [] { acutPrintf("\n%s %d %.2lf", "\xC4nderung", 3, 0.5); });
  EXPECT_EQ(out, "\n\xC3\x84nderung 3 0.50");
  char buffer[133];
  int status = 0;
  // The script holds two answers, an empty line for the alert and "next" for the prompt. An alert
  // that read too much or nothing would leave the wrong one.
  out = withInput("\nnext\n", [&] {
    acedAlert("\nMindestens 2 Punkt erforderlich!");
    status = acedGetString(0, "", buffer);
  });
  EXPECT_TRUE(out.find("Mindestens 2 Punkt erforderlich!") != std::string::npos) << out;
  EXPECT_TRUE(out.find("Press Enter") != std::string::npos) << out;
  // The alert took one line, the Enter; the next answer is still there.
  EXPECT_EQ(status, RTNORM);
  EXPECT_STREQ(buffer, "next");
}

// A pick is given as a handle after # or as a point. A word that is neither makes the prompt ask
// again, so "word" followed by #34 still ends with object 34.
TEST_F(EditorApi, EntSelAndGetPoint) {
  // Every pick that ends without an object says so, Enter and Escape as well as a miss.
  const struct {
    const char* input;
    int status;
    const char* handle;
    const char* said;
  } cases[] = {
      {"#33\n", RTNORM, "33", nullptr},         {"5,0\n", RTNORM, "31", nullptr},
      {"99,99\n", RTERROR, nullptr, "Nothing found.\n"}, {"#FFFF\n", RTERROR, nullptr, "No object with handle FFFF."},
      {"\n", RTNONE, nullptr, "Nothing picked.\n"}, {"^C\n", RTCAN, nullptr, "*Cancel*\n"},
      {"word\n#34\n", RTNORM, "34", nullptr},
  };
  for (const auto& c : cases) {
    ads_name e;
    ads_point p;
    int status = 0;
    const std::string out = withInput(c.input, [&] { status = acedEntSel("\nBild w\xE4hlen:", e, p); });
    EXPECT_EQ(status, c.status) << c.input;
    // The entity name is read only in cases that expect an object; after a miss or a cancel it may
    // never have been filled.
    if (c.handle) {
      EXPECT_EQ(handleOf(e), c.handle) << c.input;
    }
    if (c.said) {
      EXPECT_NE(out.find(c.said), std::string::npos) << c.input << out;
    }
  }
  const double base[3] = {1, 2, 0};
  ads_point result;
  int status = 0;
  // The base point only anchors the rubber band: the typed 4,6 is returned as it stands and not
  // added to 1,2.
  const std::string out = withInput("4,6\n", [&] { status = acedGetPoint(base, "\nNeue X-Richtung:", result); });
  EXPECT_EQ(status, RTNORM);
  EXPECT_EQ(result[0], 4);
  EXPECT_EQ(result[1], 6);
  EXPECT_TRUE(out.find("rubber band from 1,2,0") != std::string::npos) << out;
  EXPECT_TRUE(out.find("Neue X-Richtung:4,6\n") != std::string::npos) << "prompt in UTF-8, input echoed\n" << out;
  // Enter without a point gives RTNONE, which tells it apart from a cancel.
  withInput("\n", [&] { status = acedGetPoint(nullptr, "", result); });
  EXPECT_EQ(status, RTNONE);
}

} // namespace
