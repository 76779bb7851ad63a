// The transformation dialog shown again after the user worked in the drawing: the focus is
// back on the control that started the action, so that the next key goes on from there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run_cadhost.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;

constexpr const char* kCaption = "+- Tarvelin ";

// The example drawing: image #33 and twenty control lines.
constexpr const char* kFit = "tarv\nb\n#33\nl\nALL\n\n";

// The showing drawn before the transcript's last dialog line that starts with input.
std::string showingBefore(const std::string& transcript, const std::string& input) {
  const std::size_t end = transcript.rfind("\nDialog> " + input);
  if (end == std::string::npos) return {};
  const std::size_t start = transcript.rfind(kCaption, end);
  return start == std::string::npos ? std::string() : transcript.substr(start, end - start);
}

TEST(ReturnFromDrawing, TheFocusComesBackWhereTheActionStarted) {
  struct Case {
    const char* name;
    const char* action;    // dialog lines that leave for the drawing, with what it asks
    const char* back;      // the focus's state line in the showing after the return
    const char* nextArrow; // ... and after a Down arrow then
  };
  const Case cases[] = {
      {"Enter on a pair row", "{tab}\n{tab}\n{down}\n{down}\n{down}\n{enter}\n\n",
       "#1005 list, 20 rows, selected 2 focused", "#1005 list, 20 rows, selected 3 focused"},
      {"a double click on a pair row", "dblclick 1005 7\n\n", "#1005 list, 20 rows, selected 7 focused",
       "#1005 list, 20 rows, selected 8 focused"},
      {"the image button's letter", "b\n#33\n", "#1011 button \"< &Bild wählen\" focused",
       "#1012 button \"< &Linien wählen\" focused"},
      {"the lines button clicked", "click 1012\nALL\n\n", "#1012 button \"< &Linien wählen\" focused",
       "#1015 button \"<- Transformationsdaten aus &World-Datei ...\" focused"},
  };
  const fs::path examples = testsupport::sourceDir() / "examples";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    fs::copy_file(examples / "scan.dxf", folder / "scan.dxf");
    fs::copy_file(examples / "scan.tif", folder / "scan.tif");
    const std::string script = std::string(kFit) + c.action + "{down}\n{esc}\nquit\n";
    const auto run = testsupport::runCadhost(folder.path(), {"scan.dxf", "--load", testsupport::tarvelinArx()}, script);
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    const std::string back = showingBefore(run.transcript, "{down}");
    EXPECT_NE(back.find("  " + std::string(c.back) + "\n"), std::string::npos) << back;
    const std::string next = showingBefore(run.transcript, "{esc}");
    EXPECT_NE(next.find("  " + std::string(c.nextArrow) + "\n"), std::string::npos) << next;
    // The arrow changed no choice: the fit is still the Helmert one.
    EXPECT_NE(next.find("#1008 radio \"H&elmert\" checked\n"), std::string::npos) << next;
    EXPECT_NE(next.find("Transformationstyp: Helmert"), std::string::npos) << next;
  }
}

} // namespace
