// What reaches the terminal: a drawing's own name and its image's path hold an escape sequence
// that would retitle and clear a terminal, BEL, a C1 control and a bidi override; none of them
// reaches standard output or standard error as it is, whichever message, prompt, listing, module
// output or dialog carries it, and none of them reaches a typed answer.
#include "tests/cadhost/app/shell_fixture.h"

namespace shelltest {
namespace {

// The first place in text that is no UTF-8 or that holds a control (but the line end and the
// tab) or a bidirectional override; npos if none.
std::size_t firstDrivingByte(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = byte < 0x80 ? 1 : byte >= 0xC2 && byte < 0xE0 ? 2 : byte >= 0xE0 && byte < 0xF0 ? 3
                               : byte >= 0xF0 && byte < 0xF5 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return i;
    char32_t c = length == 1 ? byte : byte & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return i;
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    if ((c < 0x20 && c != '\n' && c != '\t') || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
        (c >= 0x2066 && c <= 0x2069))
      return i;
    i += length;
  }
  return std::string::npos;
}

const std::string kDrawing = "pl\x1b]0;t\x07" "an.dxf";
const std::string kDrawingShown = "pl\\x1B]0;t\\x07an.dxf";
// In the drawing (code page 1252): the raw controls, and \U+ escapes for what Latin-1 lacks.
const std::string kImagePath = "\x1b]0;pwn\x07\x1b[2Jluft\\U+009Bbild\\U+202E.tif";
const std::string kImageShown = "\\x1B]0;pwn\\x07\\x1B[2Jluft\\u009Bbild\\u202E.tif";

TEST(TerminalOutput, NoByteFromANameOrPathDrivesTheTerminal) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string script;
    std::vector<std::string> shown; // in the transcript and standard error together
  };
  TempFolder folder;
  std::string plan = testsupport::readFile(fixture("plan.dxf"));
  const std::size_t at = plan.find("\n  1\nluftbild.tif\n"); // the definition's file name

  ASSERT_NE(at, std::string::npos);
  plan.replace(at + 5, 12, kImagePath);
  testsupport::writeFile(folder / kDrawing, plan);
  testsupport::writeFile(folder / ("bad" + kDrawing), "  0\nSECTION\n  2\n");
  const std::string here = folder.path().string() + "/";
  const Case cases[] = {
      {"a drawing that cannot be read", {"bad" + kDrawing}, "", {"bad" + kDrawingShown}},
      {"LIST, SAVEAS, PLOT and SAVE",
       {kDrawing},
       "list\n#38\n\nsaveas\n\nplot\n^C\nsave\n",
       {"file \"" + kImageShown + "\"", "File name <" + kDrawingShown + ">: ", "Saved " + kDrawingShown,
        "SVG file to plot to <"}},
      {"the module's dialog and its file dialog",
       {kDrawing, "--load", testsupport::tarvelinArx()},
       "tarv\nclick 1011\n#38\nclick 1014\n^C\n{esc}\n",
       // The proposed world file's name is made without the controls.
       {"Proposed name: " + here + "]0;pwn[2Jluftbild.tfw\n"}},
      {"typed answers drop them", {}, "saveas\nou\x07t\xE2\x80\xAE\xC2\x9B.dxf\n", {"Saved out.dxf\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = testsupport::runCadhost(folder.path(), c.args, c.script);
    const std::string both = run.transcript + run.errors;
    EXPECT_EQ(firstDrivingByte(run.transcript), std::string::npos) << run.transcript;
    EXPECT_EQ(firstDrivingByte(run.errors), std::string::npos) << run.errors;
    for (const auto& text : c.shown) EXPECT_TRUE(contains(both, text)) << text << "\n" << both;
  }
  EXPECT_TRUE(fs::exists(folder / "out.dxf"));
}

} // namespace
} // namespace shelltest
