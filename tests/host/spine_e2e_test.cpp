// The module in the real cadhost: banner, registration, dispatch by name and by AutoLISP code,
// unloading, the fault guard and the numeric locale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/banner.h"
#include "tests/commands/drawing_check.h"
#include "tests/support/run_cadhost.h"

namespace {

using testsupport::RunResult;
using testsupport::TempFolder;

// The banner table is in Latin-1 while the transcript is UTF-8, so the expected text is converted
// before comparing.
std::string utf8FromLatin1(const std::string& latin1) {
  std::string out;
  // Must be unsigned: where char is signed, a byte such as 0xFC would be negative and pass as
  // ASCII.
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Codes from 0x80 to 0xFF take two bytes, the upper two bits in the first and the lower six
      // in the second. For ü, 0xFC gives 0xC0 | 3 = 0xC3 and 0x80 | 0x3C = 0xBC.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

RunResult runWithModule(const TempFolder& folder, const std::string& script,
                        std::vector<std::string> args = {}, const std::vector<std::string>& environment = {}) {
  // The load argument goes in front of the caller's own arguments, which follow in their given
  // order.
  args.insert(args.begin(), {"--load", testsupport::tarvelinArx()});
  return testsupport::runCadhost(folder.path(), args, script, environment);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(SpineEndToEnd, BannerIsPrintedWithItsSpacing) {
  TempFolder folder;
  const RunResult run = runWithModule(folder, "");
  ASSERT_EQ(run.status, 0) << run.errors;
  std::string banner;
  // The same null-terminated table that the module prints, so this check covers completeness and
  // order but not the wording itself.
  for (int i = 0; kBannerLines[i] != nullptr; ++i) banner += utf8FromLatin1(kBannerLines[i]);
  EXPECT_TRUE(contains(run.transcript, banner)) << run.transcript;
  // Written out here rather than taken from the table, so that a changed title line or its spacing
  // is noticed. The next check does the same for an umlaut.
  EXPECT_TRUE(contains(run.transcript, "\n                TARVELIN 3.0 AC2004 \n"));
  EXPECT_TRUE(contains(run.transcript, "verfügbaren Funktionen können"));
}

TEST(SpineEndToEnd, GroupHoldsTheNineCommandsInRegistrationOrder) {
  TempFolder folder;
  const RunResult run = runWithModule(folder, "COMMANDS\n");
  // One connected text: a missing, added or reordered command inside the list breaks the match.
  // The last line is the only one with differing names.
  EXPECT_TRUE(contains(run.transcript, "Group Tarvelin:\n"
                                       "  Tarvelin  (local name Tarvelin)\n"
                                       "  tarv  (local name tarv)\n"
                                       "  tarv-shear  (local name tarv-shear)\n"
                                       "  tarv-nh  (local name tarv-nh)\n"
                                       "  tarv-nv  (local name tarv-nv)\n"
                                       "  tarv-install  (local name tarv-install)\n"
                                       "  tarv-uninstall  (local name tarv-uninstall)\n"
                                       "  tarv-about  (local name tarv-about)\n"
                                       "  Tarvelin?  (local name tarv?)\n"))
      << run.transcript;
}

// The first text each handler prints tells which row ran. The dialogs are closed with Escape.
const char kTransformDialog[] = "+- Tarvelin ---";
// The leading line break ties the match to the start of a line, so an echo within a line does not
// count.
const char kShear[] = "\nBild wählen:";
const char kToBack[] = "\nIn den Hintergrund setzen\n";
const char kToFront[] = "\nIn den Vordergrund setzen\n";
// Only the common end of the message, because its beginning differs depending on whether a
// registration existed.
const char kUninstalled[] = "wurde aus der AutoCAD-Umgebung entfernt.";

// The scripts vary upper and lower case and the "._" prefix. The input after each command ends it,
// by ^C, an empty line or Escape, so that the run does not stop inside a prompt.
TEST(SpineEndToEnd, CommandNamesReachTheirRows) {
  struct Case {
    const char* script;
    const char* shown;
  };
  const Case cases[] = {
      {"TARV-SHEAR\n^C\n", kShear},
      {"tarv-shear\n^C\n", kShear},
      {"Tarv-Shear\n^C\n", kShear},
      {"._tarv-nh\n\n", kToBack},
      {"TARV-NV\n\n", kToFront},
      {"TARVELIN\n{esc}\n", kTransformDialog},
      {"tarv\n{esc}\n", kTransformDialog},
      {"tarv-uninstall\n", kUninstalled},
      // The module's commands are modal: at a prompt of LINE the host refuses 'tarv-nv.
      {"LINE\n0,0\n'tarv-nv\n\n^C\n", "TARV-NV cannot be used transparently"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    // Each case has its own registry file, so tarv-uninstall finds no registration from an earlier
    // case.
    const RunResult run = runWithModule(folder, c.script, {"--registry", (folder / "r.reg").string()});
    EXPECT_TRUE(contains(run.transcript, c.shown)) << c.script << "\n" << run.transcript;
    // The shown text proves that the handler ran. This adds that the dispatch did not report an
    // unknown name anywhere in the run.
    EXPECT_FALSE(contains(run.transcript, "Zugeordneter Befehl unbekannt")) << c.script;
  }
}

TEST(SpineEndToEnd, AutoLispFunctionsAreTheSevenRowsButTheAboutCommand) {
  struct Case {
    const char* script;
    const char* shown;
  };
  // The last case shows the limit: tarv-about exists as a command, but the host knows no AutoLISP
  // function of that name.
  const Case cases[] = {
      {"(Tarvelin)\n{esc}\n", kTransformDialog},
      {"(tarv)\n{esc}\n", kTransformDialog},
      {"(tarv-shear)\n^C\n", kShear},
      {"(tarv-nh)\n\n", kToBack},
      {"(tarv-nv)\n\n", kToFront},
      {"(tarv-uninstall)\n", kUninstalled},
      {"(tarv-about)\n", "; error: no function definition: TARV-ABOUT"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const RunResult run = runWithModule(folder, c.script, {"--registry", (folder / "r.reg").string()});
    EXPECT_TRUE(contains(run.transcript, c.shown)) << c.script << "\n" << run.transcript;
  }
  // tarv-install prints nothing: it shows in the registry.
  TempFolder folder;
  // The result is not needed, since the registry file is the evidence.
  runWithModule(folder, "(tarv-install)\n", {"--registry", (folder / "r.reg").string()});
  // The closing bracket makes this the header of the Commands subkey itself.
  EXPECT_TRUE(contains(testsupport::readFile(folder / "r.reg"), "Applications\\Tarvelin_ARX\\Commands]"));
}

// After the unload the script tries the group list, two command names and an AutoLISP call,
// because commands and function definitions are registered separately and both have to go.
TEST(SpineEndToEnd, UnloadingLeavesNoCommandBehind) {
  TempFolder folder;
  const RunResult run = runWithModule(folder, "ARXUNLOAD\nTarvelin\nCOMMANDS\ntarv-nv\nTarvelin?\n(tarv-nv)\n");
  // The listing must not show the group at all, not even as an empty one.
  EXPECT_FALSE(contains(run.transcript, "Group Tarvelin")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "Unknown command \"TARV-NV\"")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "Unknown command \"TARVELIN?\"")) << run.transcript;
  // The function is undefined again, so the call ends in the host's own error instead of reaching
  // unloaded code.
  EXPECT_TRUE(contains(run.transcript, "; error: no function definition: TARV-NV")) << run.transcript;
}

// Goes through the three kinds of fault that the host can be armed with here, each followed by an
// ordinary command in the same session.
TEST(SpineEndToEnd, FaultInAnAutoLispHandlerIsShownAndTheNextCommandRuns) {
  struct Case {
    const char* kind;
    const char* code;
  };
  const Case cases[] = {{"access", "C0000005"}, {"divide", "C0000094"}, {"cpp", "E06D7363"}};
  for (const Case& c : cases) {
    TempFolder folder;
    // The fault is armed first and strikes in the call of tarv-nh. The tarv-nv after it shows
    // whether the session is still usable.
    const std::string script = std::string("(cadhost-arm-fault \"") + c.kind + "\")\n(tarv-nh)\n\ntarv-nv\n\n";
    const RunResult run = runWithModule(folder, script);
    // A fault that got past the guard would end the host, so the exit status is checked as well.
    EXPECT_EQ(run.status, 0) << c.kind << run.errors;
    // The box is matched together with its frame and title, which ties the text to the message box
    // and not to ordinary output.
    const std::string box = std::string("+- Tarvelin -\n| (stop) Ausnahmefehler im Modul Tarvelin !\n| Fehlercode [") +
                            c.code + "]\n| Funktion abgebrochen.\n";
    EXPECT_TRUE(contains(run.transcript, box)) << c.kind << "\n" << run.transcript;
    // The handler's first text must be missing, since the fault comes before it.
    EXPECT_FALSE(contains(run.transcript, kToBack)) << c.kind;
    // The output has to follow the echoed command directly, so nothing left over from the fault
    // may appear in between.
    EXPECT_TRUE(contains(run.transcript, std::string("tarv-nv\n") + kToFront)) << c.kind << "\n" << run.transcript;
  }
}

// Under a decimal-comma locale the module's numbers still carry a decimal point.
TEST(SpineEndToEnd, ModuleNumbersCarryADecimalPointUnderAGermanLocale) {
  TempFolder folder;
  // The drawing is created in the folder the host is run with, and is named there without a path.
  drawingcheck::makeFixture("fit", folder / "fit.dxf");
  const RunResult run = testsupport::runCadhost(
      folder.path(), {"fit.dxf", "--load", testsupport::tarvelinArx()},
      "tarv\nb\n22.32,38.66\nl\nW\n-5,-5\n1100,2100\n\n{esc}\n", {"LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8"});
  EXPECT_EQ(run.status, 0) << run.errors;
  // The image's pixel vectors as the fit traces them.
  EXPECT_TRUE(contains(run.transcript, "0.173205")) << run.transcript;
  // The check above proves that the number was printed at all. Without it, the absence of the
  // comma form would say nothing.
  EXPECT_FALSE(contains(run.transcript, "0,173205")) << run.transcript;
}

} // namespace
