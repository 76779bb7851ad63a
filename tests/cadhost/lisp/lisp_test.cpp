/*
 * Checks the AutoLISP reader, printer and evaluator, and the calls by which C++ functions are
 * defined for it and exchange arguments and results with it. The reader tests call readExpressions
 * directly and compare printed expressions or errors. Most others pass a line to run and compare
 * the transcript it returns, with the fake editor underneath so that live selection sets can be
 * counted. Variables outlast a line, so the Lisp fixture resets the interpreter before and after
 * each of its tests.
 */
#include "cadhost/io/console.h"
#include "cadhost/lisp/lisp.h"
#include "cadhost/lisp/printer.h"
#include "cadhost/lisp/reader.h"
#include "host/arx.h"
#include "tests/cadhost/lisp/fake_editor.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using cadhost::lisp::LineStatus;
using cadhost::lisp::ReadOutcome;

namespace {

// Output is flushed before the capture ends, so that text still buffered by the console lands in
// this transcript and not in a later one. An unfinished line gets a marker, which tells it apart
// from a line that rightly prints nothing, such as (princ).
std::string run(const std::string& line) {
  testing::internal::CaptureStdout();
  const LineStatus status = cadhost::lisp::evaluateLine(line);
  cadhost::flushOutput();
  std::string out = testing::internal::GetCapturedStdout();
  if (status == LineStatus::incomplete) out += "<incomplete>";
  return out;
}

class Lisp : public testing::Test {
protected:
  // The interpreter goes first: it releases the sets its variables hold through the fake, which
  // has to know them still. Then the fake drops whatever is left, so each test counts from zero.
  void SetUp() override {
    cadhost::lisp::resetForNewDrawing();
    fakeeditor::reset();
  }
  void TearDown() override { cadhost::lisp::resetForNewDrawing(); }
};

struct ReadCase {
  const char* text;
  const char* printed; // every expression, printed and joined by '|'; or the error
  ReadOutcome::Status status;
};

TEST(LispReader, ReadsTheFormsItKnowsAndRefusesTheRest) {
  // Incomplete means that more text could finish the input, invalid that none could. "(a . b" and
  // "(a . b c)" share one message and differ just in that status. An integer past 32 bits becomes
  // a real: 2147483647 stays as it is, 2147483648 prints as 2.14748e+09. Text that is not a number
  // to its end, such as 1.2.3 or 1e, is read as a symbol.
  const ReadCase cases[] = {
      {"(a b c)", "(A B C)", ReadOutcome::ok},
      {"(1 . 2)", "(1 . 2)", ReadOutcome::ok},
      {"(1 . (2 3))", "(1 2 3)", ReadOutcome::ok},
      {"(1 . nil)", "(1)", ReadOutcome::ok},
      {"'x", "(QUOTE X)", ReadOutcome::ok},
      {"() nil T t", "nil|nil|T|T", ReadOutcome::ok},
      {"-12 +7 2147483647 2147483648", "-12|7|2147483647|2.14748e+09", ReadOutcome::ok},
      {"1.5 .5 -2. 1e3 3E-2", "1.5|0.5|-2.0|1000.0|0.03", ReadOutcome::ok},
      {"1.2.3 - + 1e", "1.2.3|-|+|1E", ReadOutcome::ok},
      {"\"a\\\"b\\\\c\\n\\101\"", "\"a\\\"b\\\\c\\nA\"", ReadOutcome::ok},
      {"(x ; comment )\n y)", "(X Y)", ReadOutcome::ok},
      {"(a (b (c", "malformed list on input", ReadOutcome::incomplete},
      {"\"open", "malformed string on input", ReadOutcome::incomplete},
      {"(a . b", "malformed list on input", ReadOutcome::incomplete},
      {"(a))", "extra right paren on input", ReadOutcome::invalid},
      {")", "extra right paren on input", ReadOutcome::invalid},
      {"( . a)", "malformed list on input", ReadOutcome::invalid},
      {"(a '. b)", "misplaced dot on input", ReadOutcome::invalid},
      {". 1", "misplaced dot on input", ReadOutcome::invalid},
      {"(a . b c)", "malformed list on input", ReadOutcome::invalid},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.text);
    const ReadOutcome read = cadhost::lisp::readExpressions(c.text);
    ASSERT_EQ(read.status, c.status) << read.error;
    if (c.status != ReadOutcome::ok) {
      EXPECT_EQ(read.error, c.printed);
      continue;
    }
    std::string all;
    for (const auto& e : read.expressions) all += (all.empty() ? "" : "|") + cadhost::lisp::printed(e, true);
    EXPECT_EQ(all, c.printed);
  }
}

TEST(LispReader, BoundsNestingAndSize) {
  // A hundred levels must still be read, while far deeper input has to be refused before recursion
  // can use up the stack. Each quote mark wraps the rest in another (QUOTE ...) list, so 5000 of
  // them nest without a single parenthesis.
  EXPECT_EQ(cadhost::lisp::readExpressions(std::string(100, '(') + std::string(100, ')')).status, ReadOutcome::ok);
  const ReadOutcome deep = cadhost::lisp::readExpressions(std::string(100000, '(') + std::string(100000, ')'));
  EXPECT_EQ(deep.status, ReadOutcome::invalid);
  const ReadOutcome quotes = cadhost::lisp::readExpressions(std::string(5000, '\'') + "x");
  EXPECT_EQ(quotes.status, ReadOutcome::invalid);
  // The two quotation marks bring the text to kMaxInputSize + 2 characters; it is a well-formed
  // string otherwise, so length is the one reason to refuse it.
  const ReadOutcome big = cadhost::lisp::readExpressions("\"" + std::string(cadhost::lisp::kMaxInputSize, 'a') + "\"");
  EXPECT_EQ(big.status, ReadOutcome::invalid);
  EXPECT_EQ(big.error, "input too long");
}

TEST(LispReader, ReadsADecimalPointUnderADecimalCommaLocale) {
  // Copied into a string, because a later setlocale call may overwrite the text behind the
  // returned pointer.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE.UTF-8 locale";
  const ReadOutcome read = cadhost::lisp::readExpressions("2.25");
  // Printed while the decimal comma is still in force, so the test covers the printer as well as
  // the reader.
  const std::string shown = read.expressions.empty() ? "" : cadhost::lisp::printed(read.expressions[0], true);
  std::setlocale(LC_NUMERIC, before.c_str());
  EXPECT_EQ(shown, "2.25");
}

struct EvalCase {
  const char* line;
  const char* transcript;
};

TEST_F(Lisp, EvaluatesAndPrintsAsTheHostDoes) {
  // A value is printed after whatever its expression wrote: (princ "x") gives the bare text, then
  // the quoted value. (princ) alone prints nothing, yet its value prints as nil once setq passes
  // it on. The rows share one interpreter, so a variable set in one row is still set in the next.
  const EvalCase cases[] = {
      {"(setq a 5 b \"x\")", "\"x\"\n"},
      {"(princ \"Fl\xC3\xA4" "che\")", "Fl\xC3\xA4" "che\n\"Fl\xC3\xA4" "che\"\n"},
      {"(princ)", ""},
      {"(setq q (princ))", "nil\n"},
      {"'(1 . 2)", "(1 . 2)\n"},
      {"(quote (a \"b\" 1.5))", "(A \"b\" 1.5)\n"},
      {"undefined-symbol", "nil\n"},
      {"(sslength (ssget \"_X\"))", "3\n"},
      {"(ssname (ssget) 1)", "<Entity name: 2>\n"},
      {"(ssname (ssget) 5)", "nil\n"},
      {"(ssget \"_W\")", "nil\n"},
      {"(handent \"ZZ\")", "nil\n"},
      {"(entget (handent \"3\"))", "((-1 . <Entity name: 3>) (0 . \"LINE\") (10 3.0 6.0 0.0) (62 . 1) (1071 . 70000))\n"},
      {"(1 2)", "; error: bad function: 1\n"},
      {"(foo 1)", "; error: no function definition: FOO\n"},
      {"(setq 1 2)", "; error: bad argument type: symbolp 1\n"},
      {"(setq a)", "; error: too few arguments\n"},
      {"(sslength \"s\")", "; error: bad argument type: lselsetp \"s\"\n"},
      {"(ssname (ssget) \"0\")", "; error: bad argument type: fixnump \"0\"\n"},
      {"(handent 1 2)", "; error: too many arguments\n"},
      {"(quote)", "; error: too few arguments\n"},
      {"(a . b)", "; error: bad list: (A . B)\n"},
      {"(cadhost-arm-fault \"nothing\")", "; error: bad argument value: \"nothing\"\n"},
      {"(setq x 1))", "; error: extra right paren on input\n"},
      {"(setq x 1", "<incomplete>"},
      {"(setq x 1) (setq y 2)", "1\n2\n"},
  };
  for (const EvalCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run(c.line), c.transcript);
  }
  EXPECT_EQ(fakeeditor::liveSets(), 0) << "sets nobody holds are released after the line";
}

TEST_F(Lisp, AnErrorStopsTheLineAndKeepsEarlierAssignments) {
  // Each value is printed as soon as its expression is done, so the 1 comes before the error, and
  // the third expression is not reached.
  EXPECT_EQ(run("(setq a 1) (nope) (setq a 2)"), "1\n; error: no function definition: NOPE\n");
  EXPECT_EQ(run("a"), "1\n");
}

TEST_F(Lisp, SelectionSetsLiveWhileAVariableHoldsThem) {
  run("(setq s (ssget \"_X\"))");
  EXPECT_EQ(fakeeditor::liveSets(), 1);
  // Both variables must print as the same set: setq shares a set and does not copy it, so the
  // count stays at 1 until the second variable lets go too.
  EXPECT_EQ(run("(setq t2 s)"), run("s"));
  EXPECT_EQ(run("(sslength s)"), "3\n");
  run("(setq s nil)");
  EXPECT_EQ(fakeeditor::liveSets(), 1) << "t2 still holds it";
  run("(setq t2 1)");
  EXPECT_EQ(fakeeditor::liveSets(), 0);
  run("(setq u (ssget))");
  cadhost::lisp::resetForNewDrawing();
  EXPECT_EQ(fakeeditor::liveSets(), 0) << "a new drawing's AutoLISP starts empty";
  EXPECT_EQ(run("u"), "nil\n");
}

// A module function defined by this test: it records its arguments and answers.
std::string seenArguments;
// Filled by moduleFunction during a call, for the test to look at once the line is done.
int seenCode = 0;
// Records one entry per argument node: the type code, a colon and the value for strings and short
// integers, and a space. The argument 7 becomes "5003:7 ". The old record is cleared first, so it
// describes the latest call alone.
int moduleFunction() {
  seenCode = acedGetFunCode();
  seenArguments.clear();
  for (const EntityList* n = acedGetArgs(); n != nullptr; n = n->rbnext) {
    seenArguments += std::to_string(n->restype);
    if (n->restype == RTSTR) seenArguments += std::string(":") + n->resval.rstring;
    if (n->restype == RTSHORT) seenArguments += ":" + std::to_string(n->resval.rint);
    seenArguments += ' ';
  }
  acedRetVoid();
  return RTNORM;
}

int answersReal() { return acedRetReal(2.5); }
int answersNothing() { return RTNORM; }

TEST_F(Lisp, ModuleFunctionsGetTheirArgumentsAndCode) {
  ASSERT_EQ(acedDefun("tarv-nh", 3), RTNORM);
  ASSERT_EQ(acedRegFunc(moduleFunction, 3), RTNORM);
  // Defined in lower case and called in upper case, since names match regardless of case.
  EXPECT_EQ(run("(TARV-NH (ssget) (ssget \"_X\"))"), "") << "acedRetVoid prints nothing";
  EXPECT_EQ(seenCode, 3);
  EXPECT_EQ(seenArguments, "5007 5007 ");
  EXPECT_EQ(fakeeditor::liveSets(), 0);

  // 70000 does not fit 16 bits and arrives as a long, 5010. Lists of two and three numbers arrive
  // as single point nodes, 5002 and 5009. Any other list is spread out between 5016 and 5017, so
  // (a (1)) becomes open, "A", open, 1, close, close.
  run("(tarv-nh 7 70000 1.5 \"\xC3\xA4\" nil T '(1 2) '(1 2 3) '(a (1)) (handent \"1\"))");
  EXPECT_EQ(seenArguments, "5003:7 5010 5001 5005:\xE4 5019 5021 5002 5009 5016 5005:A 5016 5003:1 5017 5017 5006 ")
      << "texts reach the module in Latin-1, small integers as 16 bits";

  acedDefun("answer", 8);
  acedRegFunc(answersReal, 8);
  EXPECT_EQ(run("(answer)"), "2.5\n");
  acedDefun("quiet", 9);
  acedRegFunc(answersNothing, 9);
  EXPECT_EQ(run("(quiet)"), "nil\n");
}

TEST_F(Lisp, DefinitionsFollowTheRules) {
  // Names of built-in functions are refused in any case, as are names with a space, empty names
  // and null.
  EXPECT_EQ(acedDefun("setq", 1), RTERROR);
  EXPECT_EQ(acedDefun("SSGet", 1), RTERROR);
  EXPECT_EQ(acedDefun("has space", 1), RTERROR);
  EXPECT_EQ(acedDefun("", 1), RTERROR);
  EXPECT_EQ(acedDefun(nullptr, 1), RTERROR);
  EXPECT_EQ(acedDefun("defined-only", 5), RTNORM);
  EXPECT_EQ(run("(defined-only)"), "; error: no function definition: DEFINED-ONLY\n")
      << "a name without a handler, outside any loaded module, cannot be called";
  // Name and code must both match. The refused call has to leave the definition in place, or the
  // next one, with the right code, would fail; the third fails because nothing is left to remove.
  EXPECT_EQ(acedUndef("defined-only", 4), RTERROR) << "wrong code";
  EXPECT_EQ(acedUndef("DEFINED-ONLY", 5), RTNORM);
  EXPECT_EQ(acedUndef("defined-only", 5), RTERROR);
}

TEST_F(Lisp, HostCallsOutsideAFunctionCallAreRefused) {
  // No function is running here, so there is no code, argument list or result to work on.
  EXPECT_EQ(acedGetFunCode(), RTERROR);
  EXPECT_EQ(acedGetArgs(), nullptr);
  EXPECT_EQ(acedRetVoid(), RTERROR);
  EXPECT_EQ(acedRetStr("x"), RTERROR);
}

} // namespace
