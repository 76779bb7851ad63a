// cadhost's command line: what is taken, and what is refused with which message.
#include "cadhost/app/options.h"

#include <gtest/gtest.h>

namespace {

// Each row goes through one call of the parser, which must give either options or the exact
// message, not both.
TEST(ProgramOptions, TakesTheContractAndRefusesWhatItCannotUse) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error; // null: taken
  };
  const Case cases[] = {
      {{}, nullptr},
      {{"plan.dxf", "--load", "a.arx", "--load", "b.arx", "--script", "s.scr", "--save-as", "o.dxf", "--registry", "r.reg"},
       nullptr},
      {{"--load"}, "option --load needs a file name"},
      {{"--load", "--script", "s.scr"}, "option --load needs a file name"},
      {{"--save-as", ""}, "option --save-as needs a file name"},
      {{"--script", "a", "--script", "b"}, "option --script given twice"},
      {{"-x"}, "unknown option -x"},
      {{"a.dxf", "b.dxf"}, "only one drawing can be opened"},
      {{""}, "an empty argument names no drawing"},
  };
  for (const Case& c : cases) {
    const auto parsed = cadhost::parseProgramOptions(c.arguments);
    SCOPED_TRACE(c.error ? c.error : "taken");
    EXPECT_EQ(parsed.options.has_value(), c.error == nullptr);
    // Taken arguments must leave the error empty too; a null pointer is never compared as text.
    EXPECT_EQ(parsed.error, c.error ? c.error : "");
  }
  // Index 1 is the row that uses all the options, so a row inserted before it would break the
  // checks below.
  const auto all = cadhost::parseProgramOptions(cases[1].arguments);
  // Stops here if nothing was parsed, since the lines below dereference the optional.
  ASSERT_TRUE(all.options);
  EXPECT_EQ(all.options->drawing, "plan.dxf");
  // Repeated --load adds up in the order given, whereas a second --script is refused.
  EXPECT_EQ(all.options->modules, (std::vector<std::filesystem::path>{"a.arx", "b.arx"}));
  EXPECT_EQ(all.options->script, "s.scr");
  EXPECT_EQ(all.options->saveAs, "o.dxf");
  EXPECT_EQ(all.options->registry, "r.reg");
}

} // namespace
