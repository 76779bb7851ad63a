// The dispatch against a recording fake host: which row a command name reaches, the order of the
// command bracket on every way out, and the fault guard's message.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "host/arx.h"
#include "host/command_table.h"
#include "host/dispatch.h"
#include "tests/host/fake_host.h"

namespace {

using Calls = std::vector<std::string>;

// Each test starts from a fresh fake host. The reference host stays valid over a reset, because
// reset() assigns into the same object.
class DispatchTest : public ::testing::Test {
protected:
  void SetUp() override { fakehost::reset(); }
  fakehost::State& host = fakehost::state();
};

TEST(FindCommandRow, NamesAsTheHostGivesThem) {
  struct Case {
    const char* commandNames;
    int row; // -1: no row
  };
  // The text after the last apostrophe is what counts, without regard to case: "A'B'TARV-NV"
  // reaches row 4, while "TARV-NH'" leaves nothing to look up. The name must match in full, so
  // neither a longer nor a shorter form finds a row.
  const Case cases[] = {
      {"TARV-SHEAR", 2},   {"tarv-shear", 2}, {"Tarv-Shear", 2}, {"A'B'TARV-NV", 4},
      {"TARVELIN", 0},     {"TARV", 1},       {"'TARV-ABOUT", 7}, {"TARV-UNINSTALL", 6},
      {"FOO", -1},         {"TARVELIN?", -1}, {"TARV?", -1},      {"", -1},
      {"TARV-NH'", -1},    {"TARV-NHX", -1},  {"TARV-N", -1},
  };
  for (const Case& c : cases) {
    const CommandEntry* row = findCommandRow(c.commandNames);
    // The returned pointer points into CommandTable, so the subtraction gives the row's index.
    const int index = row == nullptr ? -1 : static_cast<int>(row - CommandTable);
    EXPECT_EQ(index, c.row) << c.commandNames;
  }
}

// The name is freed before the bracket opens, so the handler runs with no host text outstanding.
// No "guard" appears: commands run without the fault guard.
TEST_F(DispatchTest, CommandRunsInsideTheBracketAfterTheNameIsFreed) {
  host.commandNames = "TARV-NH";
  dispatchCommand();
  EXPECT_EQ(host.calls, (Calls{"getvar CMDNAMES", "free", "disable", "push", "nh", "enable", "pop"}));
  EXPECT_EQ(host.printed, "");
}

// None of these cases opens the bracket. A failed read stays silent, while a value that is no text
// is reported with an empty name.
TEST_F(DispatchTest, NameThatReachesNoRowRunsNothing) {
  struct Case {
    const char* what;
    std::string commandNames;
    int getVarResult;
    short valueType;
    std::string printed;
    Calls calls;
  };
  const Case cases[] = {
      {"unknown name, lower-cased", "X'FOO", RTNORM, RTSTR, "\nZugeordneter Befehl unbekannt:(foo)",
       {"getvar CMDNAMES", "free"}},
      {"unreadable", "TARV", RTERROR, RTSTR, "", {"getvar CMDNAMES"}},
      // No text to read or to free.
      {"not a text", "TARV", RTNORM, RTSHORT, "\nZugeordneter Befehl unbekannt:()", {"getvar CMDNAMES"}},
  };
  for (const Case& c : cases) {
    // SetUp runs once per test, not per case, so the recorded calls must be cleared here.
    fakehost::reset();
    host.commandNames = c.commandNames;
    host.getVarResult = c.getVarResult;
    host.getVarType = c.valueType;
    dispatchCommand();
    EXPECT_EQ(host.printed, c.printed) << c.what;
    EXPECT_EQ(host.calls, c.calls) << c.what;
  }
}

// The exception reaches the caller, yet "enable" and "pop" are still recorded. Without them the
// host would stay with activation disabled and the module's resources on the stack.
TEST_F(DispatchTest, CommandEndingByExceptionRestoresBothHalves) {
  host.commandNames = "TARV";
  host.handlerBody = []() -> int { throw std::runtime_error("handler failed"); };
  EXPECT_THROW(dispatchCommand(), std::runtime_error);
  EXPECT_EQ(host.calls,
            (Calls{"getvar CMDNAMES", "free", "disable", "push", "transform", "enable", "pop"}));
}

// The handler returns 7 but the dispatch returns 0, so the handler's result is not passed on.
TEST_F(DispatchTest, LispFunctionRunsGuardedInsideTheBracket) {
  host.functionCode = 2;
  host.handlerBody = [] { return 7; };
  EXPECT_EQ(dispatchLispFunction(), 0);
  EXPECT_EQ(host.calls, (Calls{"disable", "push", "guard", "shear", "enable", "pop"}));
  EXPECT_EQ(host.messageText, "");
}

TEST_F(DispatchTest, CodesWithoutLispFunctionRunNothing) {
  // Code 7 is the index of the tarv-about row, which is a command but has no AutoLISP function.
  for (int code : {7, 8, 99, -1}) {
    fakehost::reset();
    host.functionCode = code;
    EXPECT_EQ(dispatchLispFunction(), 0) << code;
    EXPECT_TRUE(host.calls.empty()) << code;
  }
}

// The fake guard reports the fault without calling the handler, so no handler name appears between
// "guard" and "enable".
TEST_F(DispatchTest, FaultIsShownWithItsCodeAndTheBracketCloses) {
  struct Case {
    unsigned code;
    const char* shown;
  };
  // The code is expected as eight upper-case hexadecimal digits without a prefix.
  const Case cases[] = {{0xC0000005, "C0000005"}, {0xE06D7363, "E06D7363"}, {0xC0000094, "C0000094"}};
  for (const Case& c : cases) {
    fakehost::reset();
    host.functionCode = 3;
    host.faultCode = c.code;
    EXPECT_EQ(dispatchLispFunction(), 0);
    EXPECT_EQ(host.messageText,
              std::string("Ausnahmefehler im Modul Tarvelin !\nFehlercode [") + c.shown +
                  "]\nFunktion abgebrochen.");
    EXPECT_EQ(host.messageTitle, "Tarvelin");
    EXPECT_EQ(host.messageStyle, 0x10u);
    EXPECT_EQ(host.calls, (Calls{"disable", "push", "guard", "enable", "pop"}));
  }
}

} // namespace
