// The transformation dialog's two lists as the runtime holds them, byte for byte: the dialog
// runs in this process on the real dialog runtime, with a state the test sets up.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "cadhost/io/console.h"
#include "cadhost/dialogs/window.h"
#include "host/arx.h"
#include "platform/dialog.h"
#include "transform/point_tables.h"
#include "ui/resources.h"
#include "ui/transform_dialog.h"

namespace {

// Reads both lists once the window is initialised, then closes it.
class ListReader : public TransformDialog {
public:
  // The base call comes first because it fills the lists that are read right after it. Control
  // 1017 is the list box of result lines, 1005 the list view of point pairs.
  BOOL OnInitDialog() override {
    TransformDialog::OnInitDialog();
    HWND box = GetDlgItem(1017);
    const auto lines = SendMessageA(box, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < lines; ++i) {
      // LB_GETTEXT is given no buffer size, so 512 must exceed the longest line; the lines
      // expected here end at 199 characters.
      char text[512] = {};
      SendMessageA(box, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      results.push_back(text);
    }
    HWND list = GetDlgItem(1005);
    const auto rows = SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
    for (LRESULT row = 0; row < rows; ++row) {
      std::vector<std::string> cells;
      for (int column = 0; column < 7; ++column) {
        char text[512] = {};
        // For this message the row travels in wParam, while the item names the column and carries
        // the buffer with its size.
        LVITEMA item{LVIF_TEXT, static_cast<int>(row), column, 0, 0, text, sizeof text, 0, 0};
        SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        cells.push_back(text);
      }
      pairs.push_back(cells);
    }
    // Headings and widths come from the runtime's own window record. Should the window or the
    // control be missing, columns stays empty and a comparison with the expected headings fails.
    if (cadhost::dialogs::Window* window = cadhost::dialogs::windowOf(*this)) {
      if (const auto* pairList = cadhost::dialogs::findControl(*window, 1005)) {
        for (const auto& column : pairList->columns)
          columns.push_back(column.heading + " " + std::to_string(column.widthPixels));
      }
    }
    // Ends the modal dialog during initialisation, so DoModal can return without a click.
    EndDialog(IDCANCEL);
    return TRUE;
  }
  std::vector<std::string> columns; // "heading width"
  std::vector<std::string> results;
  std::vector<std::vector<std::string>> pairs;
};

class DialogLists : public testing::Test {
protected:
  // The dialog template is looked up in the module's resources, so the module is attached and its
  // handle pushed before a dialog is shown. TearDown undoes both in reverse order.
  void SetUp() override {
    module_ = AfxAttachModule(&kModuleResources, &kModuleResources);
    acDocManagerPtr()->pushResourceHandle(module_);
  }
  void TearDown() override {
    acDocManagerPtr()->popResourceHandle();
    AfxDetachModule(module_);
  }

  // Shows the dialog once; the script closes it should the reader not.
  static void show(ListReader& dialog) {
    cadhost::useScriptText("{esc}\n");
    testing::internal::CaptureStdout();
    dialog.DoModal();
    testing::internal::GetCapturedStdout();
  }

  HINSTANCE module_ = nullptr;
};

// An image and two pairs with residuals chosen to show each format.
void pickedWithTwoPairs(TransformState& state) {
  // Sets the state directly, without running a solver, so the numbers serve the formats and need
  // not agree with each other.
  state.imageData = acutBuildList(RTDXF0, "IMAGE", 0);
  state.imageFileName = "C:\\Karten\\blatt12.tif";
  state.pairCount = 2;
  // Pairs count from row 1: of the twelve rows, row 0 stays unused and rows 1 and 2 hold the
  // pairs.
  state.imagePoints = allocateTable(12);
  state.sourcePoints = allocateTable(12);
  state.targetPoints = allocateTable(12);
  state.residuals = allocateTable(12);
  state.imagePoints[1] = {20, 10, 0};
  // Shown as 180.13 and -0.00: a small negative value keeps its sign after rounding.
  state.imagePoints[2] = {180.126, -0.004, 0};
  state.targetPoints[1] = {1019.954, 2048.184, 0};
  state.targetPoints[2] = {1082.9318, 2059.3272, 0};
  state.residuals[1] = {0.03, -0.04, 0};
  // The length ds is the root of 1234.5 squared plus 2.345 squared, 1234.502, shown as 1234.50; in
  // the first pair 0.03 and -0.04 give 0.05.
  state.residuals[2] = {-1234.5, 2.345, 0};
  state.kind = kScaledXY;
  state.sigma0 = 0.0239;
  state.sumResiduals = -0.00004;
  state.sumSquares = 0.00123;
  state.result.origin = {1006.0373, 2082.0668, 0};
  state.result.uVector = {0.393798, 0.069684, 0};
  state.result.vVector = {-0.069684, 0.393798, 0};
}

TEST_F(DialogLists, PairsAndResultsInTheirFormats) {
  ListReader dialog;
  pickedWithTwoPairs(dialog.state);
  show(dialog);
  const std::vector<std::vector<std::string>> pairs = {
      {"20.00       ", "10.00       ", "1019.95     ", "2048.18     ", "0.03        ", "-0.04", "0.05        "},
      // A value that rounds to zero shows no sign.
      {"180.13      ", "0.00        ", "1082.93     ", "2059.33     ", "-1234.50    ", "2.35", "1234.50     "},
  };
  EXPECT_EQ(dialog.pairs, pairs);
  EXPECT_EQ(dialog.columns, (std::vector<std::string>{"Bild X 80", "Bild Y 80", "Koor X 80", "Koor Y 80",
                                                      "dX 70", "dY 70", "ds 70"}));
  const std::vector<std::string> results = {
      "Transformationstyp: XY-Skaliert",
      "Bild C:\\Karten\\blatt12.tif",
      "2 Punktpaare",
      "Standardabweichung s0:     0.024",
      "Verbesserungssumme ds:    0.0000    ds\xB2:  0.001230",
      "P:     1006.037     2082.067",
      "U:        0.394        0.070",
      "V:       -0.070        0.394",
  };
  EXPECT_EQ(dialog.results, results);
}

// Without pairs the results hold just the type and the image line. The prefix takes 5 of the 199
// characters, which leaves room for 194 of the 399 in the name.
TEST_F(DialogLists, ImageLineOfALongNameIsCutToTheLineBuffer) {
  ListReader dialog;
  dialog.state.imageData = acutBuildList(RTDXF0, "IMAGE", 0);
  dialog.state.imageFileName = std::string(399, 'x');
  dialog.state.kind = static_cast<TransformKind>(7); // any other value reads as a parallelogram
  show(dialog);
  ASSERT_EQ(dialog.results.size(), 2u);
  EXPECT_EQ(dialog.results[0], "Transformationstyp: Parallelogramm");
  EXPECT_EQ(dialog.results[1], "Bild " + std::string(194, 'x')); // 199 characters and the end
  EXPECT_TRUE(dialog.pairs.empty());
}

// Numbers too long for a line buffer (a world file may hold them) are cut, never overflowing.
TEST_F(DialogLists, HugeNumbersAreCutToTheLineBuffer) {
  ListReader dialog;
  pickedWithTwoPairs(dialog.state);
  dialog.state.targetPoints[1].x = 1e300;
  // Squaring 1e300 overflows a double, so ds must be formed without plain squares to come out as
  // 1e300; the -1234.5 beside it vanishes in rounding.
  dialog.state.residuals[2].y = -1e300; // "dY" and the "ds" of its row
  dialog.state.result.origin = {1e300, -1e300, 0};
  show(dialog);
  ASSERT_EQ(dialog.pairs.size(), 2u);
  ASSERT_EQ(dialog.results.size(), 8u);
  // The whole text, as a buffer large enough would hold it.
  const auto whole = [](const char* format, double a, double b = 0) {
    // Holds the longest line, two numbers of about 305 characters each. For formats with a single
    // conversion printf ignores the extra argument b.
    char text[1024];
    std::snprintf(text, sizeof text, format, a, b);
    return std::string(text);
  };
  const struct {
    const char* name;
    std::string shown;
    std::string whole;
  } cells[] = {
      {"Koor X", dialog.pairs[0][2], whole("%-12.2lf", 1e300)},
      {"dY", dialog.pairs[1][5], whole("%.2lf", -1e300)},
      {"ds", dialog.pairs[1][6], whole("%-12.2lf", 1e300)},
      {"P:", dialog.results[5], whole("P: %12.3lf %12.3lf", 1e300, -1e300)},
  };
  for (const auto& cell : cells) {
    SCOPED_TRACE(cell.name);
    // Makes sure the text really exceeds the line buffer. 1e300 has 301 digits before the point,
    // so the cut falls inside the first number and the P line never reaches its y.
    ASSERT_GT(cell.whole.size(), 300u);
    EXPECT_EQ(cell.shown, cell.whole.substr(0, 199));
  }
  EXPECT_EQ(dialog.pairs[0][3], "2048.18     "); // the other cells as ever
}

// A template 136 without the two lists: the dialog says so and fills nothing.
TEST_F(DialogLists, MissingPairListIsReportedAndNothingIsFilled) {
  constexpr ControlTemplate controls[] = {
      {1008, ControlClass::Button, "H&elmert", 37, 13, 40, 8,
       WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 0},
      {1010, ControlClass::Button, "&Parallelogramm", 189, 13, 64, 10,
       WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0},
      {1021, ControlClass::Button, "nach&f\xFChren", 225, 181, 49, 10,
       WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 0},
      {1019, ControlClass::Button, "Ziel Beschriften", 220, 207, 68, 8,
       WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTOCHECKBOX, 0},
      {1014, ControlClass::Button, "-> &in World-Datei", 213, 230, 70, 12, WS_CHILD | WS_VISIBLE, 0},
      {1016, ControlClass::Button, "-> in L&ogfile", 213, 217, 70, 12, WS_CHILD | WS_VISIBLE, 0},
      {1, ControlClass::Button, "&Durchf\xFChren", 124, 258, 50, 14,
       WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0},
      {2, ControlClass::Button, "&Abbrechen", 177, 258, 50, 14, WS_CHILD | WS_VISIBLE, 0},
  };
  const DialogTemplate dialogs[] = {{136, "Tarvelin", 292, 279, "MS Sans Serif", 8,
                                     WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, controls,
                                     std::size(controls)}};
  const ResourceTable broken{dialogs, 1, nullptr, 0};
  // Uses the key that SetUp attached, so that the handle already pushed leads to this table
  // instead of the full one.
  AfxAttachModule(&kModuleResources, &broken);

  // A plain dialog, because ListReader would close it before the script could click.
  TransformDialog dialog;
  // Enter answers each message box; the kind click refits and fills the lists again.
  cadhost::useScriptText("\nclick 1010\n\n{esc}\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  const std::string transcript = testing::internal::GetCapturedStdout();
  // The search for the second message starts at the first, so their order is checked as well.
  const std::size_t onInit = transcript.find("pVarList IDC_TARV_LIST = NULL!");
  EXPECT_NE(onInit, std::string::npos) << transcript;
  EXPECT_NE(transcript.find("IDC_TARV_LIST 2 SetItems= NULL!", onInit), std::string::npos) << transcript;
  // The click still has to change the kind although there is no list to fill.
  EXPECT_EQ(dialog.state.kind, kParallelogram);
}

} // namespace
