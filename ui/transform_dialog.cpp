/*
 * Runs one image fit through a modal dialog that can close and reopen several times. Handlers that
 * need the drawing save the control values, end the dialog with kReopenDialog and then work in the
 * drawing, after which the loop in runTransformCommand opens the same object again. Everything
 * that must outlast a window therefore sits in the TransformDialog object: its TransformState and
 * the three choice members. A kind click instead refits and refills both lists in the open window.
 * OnOK hands the choices to the state, applies the placement to the image and ends the loop.
 */
#include "ui/transform_dialog.h"

#include <cmath>
#include <cstdio>

#include "host/latin1.h"
#include "transform/printed_zero.h"
#include "ui/file_actions.h"
#include "ui/list_view.h"
#include "ui/resource_ids.h"
#include "ui/shell_actions.h"

namespace {

// Every dialog line is formatted into a buffer of this size; longer texts are cut.
constexpr std::size_t kLineSize = 200;

constexpr const char* kNoPairListOnInit = "pVarList IDC_TARV_LIST = NULL!";
constexpr const char* kNoPairListOnFill = "IDC_TARV_LIST 2 SetItems= NULL!";

struct Column {
  const char* heading;
  int width;
};
// The order must match the values array in fillPairList, which writes seven cells by index.
constexpr Column kPairColumns[] = {{"Bild X", 80}, {"Bild Y", 80}, {"Koor X", 80}, {"Koor Y", 80},
                                   {"dX", 70},     {"dY", 70},     {"ds", 70}};

// Left-aligned and padded to twelve characters: 12.5 becomes "12.50" followed by seven spaces.
constexpr const char* kCellFormat = "%-12.2lf";
constexpr const char* kLastResidualFormat = "%.2lf"; // the "dY" column

constexpr const char* kKindLine = "Transformationstyp: %s";
// "Bild %s", with the name cut to what fits the line buffer.
constexpr const char* kImageLine = "Bild %.*s";
// The 6 covers the five characters of "Bild " and the terminating zero: 194 + 5 + 1 = 200, so the
// longest name kept just fills the line.
constexpr int kImageNameRoom = static_cast<int>(kLineSize) - 6;
constexpr const char* kPairsLine = "%d Punktpaare";
constexpr const char* kSigmaLine = "Standardabweichung s0:%10.3lf";
// The one line text here with a character outside ASCII, the "²", hence the latin1 wrapper and the
// c_str() where it is used.
constexpr auto kSumsLine = latin1("Verbesserungssumme ds:%10.4lf    ds²:%10.6lf");
constexpr const char* kRefusedLine = "Transformation nicht bestimmbar!";
constexpr const char* kOriginLine = "P: %12.3lf %12.3lf";
constexpr const char* kULine = "U: %12.3lf %12.3lf";
constexpr const char* kVLine = "V: %12.3lf %12.3lf";

// Any value other than the first two gets the parallelogram caption.
const char* kindCaption(int kind) {
  if (kind == kHelmert) return "Helmert";
  if (kind == kScaledXY) return "XY-Skaliert";
  return "Parallelogramm";
}

// Pick in the drawing while the dialog is hidden; the main command shows it again.
void pickThenFit(CDialog& dialog, bool (TransformState::*pick)()) {
  TransformDialog& self = transformDialogOf(dialog);
  // Saves the radio and check box settings in the members before the window goes; without this the
  // next opening would show the old choices.
  self.UpdateData(TRUE);
  self.EndDialog(kReopenDialog);
  // Short-circuits: a failed pick skips the image points, and the fit runs only when both steps
  // succeed. No list is refilled here because OnInitDialog does that on reopening.
  if ((self.state.*pick)() && self.state.computeImagePoints()) self.state.computeFit();
}

void pickImageClicked(CDialog& dialog, NMHDR*, LRESULT*) {
  pickThenFit(dialog, &TransformState::pickImage);
}
void pickLinesClicked(CDialog& dialog, NMHDR*, LRESULT*) {
  pickThenFit(dialog, &TransformState::pickLines);
}

// A kind click refits with the dialog open; the other controls are not read.
void chooseKind(CDialog& dialog, TransformKind kind) {
  TransformDialog& self = transformDialogOf(dialog);
  // The member and the state are set together, so the radio shown at the next opening agrees with
  // the kind that was fitted.
  self.kindChoice = kind;
  self.state.kind = kind;
  self.state.computeFit();
  self.fillPairList();
  self.fillResultList();
  // The new kind may be refused where the previous one was not, or the reverse, so the buttons are
  // set again after each refit.
  self.enableResultButtons();
}

void helmertClicked(CDialog& dialog, NMHDR*, LRESULT*) { chooseKind(dialog, kHelmert); }
void scaledXYClicked(CDialog& dialog, NMHDR*, LRESULT*) { chooseKind(dialog, kScaledXY); }
void parallelogramClicked(CDialog& dialog, NMHDR*, LRESULT*) { chooseKind(dialog, kParallelogram); }

// Draws the line of the topmost selected pair, with the dialog hidden.
void pairDoubleClicked(CDialog& dialog, NMHDR*, LRESULT* result) {
  if (result != nullptr) *result = 0;
  TransformDialog& self = transformDialogOf(dialog);
  if (self.state.lines == nullptr) return;
  CListCtrl list;
  list.m_hWnd = self.GetDlgItem(kPairList);
  if (list.m_hWnd == nullptr) return;
  const int count = list.GetItemCount();
  int row = 0;
  while (row < count && !isRowSelected(list, row)) ++row;
  // No selected row, for example after a double click on empty space: the dialog stays open.
  if (row >= count) return;
  self.UpdateData(TRUE);
  self.EndDialog(kReopenDialog);
  // Passes the zero-based list row, which is one less than the index of the pair in the state's
  // arrays: the row of pair 3 passes 2.
  self.state.showLine(row);
}

void helpClicked(CDialog&, NMHDR*, LRESULT*) { openCompiledHelp(); }
void logoClicked(CDialog&, NMHDR*, LRESULT*) { openMakerWebPage(); }

// The all-zero row ends the table and must stay last.
constexpr MessageMapEntry kMessageMap[] = {
    {WM_COMMAND, BN_CLICKED, kPickImageButton, pickImageClicked},
    {WM_COMMAND, BN_CLICKED, kPickLinesButton, pickLinesClicked},
    {WM_COMMAND, BN_CLICKED, kHelmertRadio, helmertClicked},
    {WM_COMMAND, BN_CLICKED, kParallelogramRadio, parallelogramClicked},
    {WM_COMMAND, BN_CLICKED, kScaledXYRadio, scaledXYClicked},
    {WM_NOTIFY, NM_DBLCLK, kPairList, pairDoubleClicked},
    {WM_COMMAND, BN_CLICKED, kReadWorldButton, readWorldFileClicked},
    {WM_COMMAND, BN_CLICKED, kWriteWorldButton, writeWorldFileClicked},
    {WM_COMMAND, BN_CLICKED, kReportButton, writeReportClicked},
    {WM_COMMAND, BN_CLICKED, kHelpButton, helpClicked},
    {WM_COMMAND, BN_CLICKED, kLogoPicture, logoClicked},
    {0, 0, 0, nullptr},
};

} // namespace

TransformDialog::TransformDialog() : CDialog(kTransformTemplate, nullptr) {}

const MessageMapEntry* TransformDialog::GetMessageMap() const { return kMessageMap; }

// Runs in both directions, on opening and at each UpdateData. The controls are attached first,
// since the EnableWindow calls below need their windows.
void TransformDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kWriteWorldButton, writeWorldButton);
  DDX_Control(dx, IDOK, confirmButton);
  DDX_Control(dx, kReportButton, reportButton);
  // DDX_Radio yields the zero-based position within the radio group, and OnOK casts it straight to
  // TransformKind. The group's order and the enum's values must therefore agree; the same holds
  // for lineModeChoice and LineMode.
  DDX_Radio(dx, kHelmertRadio, kindChoice);
  DDX_Check(dx, kLabelCheck, labelChoice);
  DDX_Radio(dx, kFollowRadio, lineModeChoice);
  // Reporting needs a picked image; confirming and writing a world file also a result that is
  // no refused fit.
  reportButton.EnableWindow(state.imageData != nullptr ? TRUE : FALSE);
  enableResultButtons();
}

void TransformDialog::enableResultButtons() {
  const BOOL placed = state.canApply() ? TRUE : FALSE;
  confirmButton.EnableWindow(placed);
  writeWorldButton.EnableWindow(placed);
}

BOOL TransformDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  CListCtrl list;
  list.m_hWnd = GetDlgItem(kPairList);
  if (list.m_hWnd == nullptr) {
    AfxMessageBox(kNoPairListOnInit, MB_ICONSTOP);
    return TRUE;
  }
  // Each opening creates a new, empty list control, so the columns are inserted again each time.
  int column = 0;
  for (const Column& c : kPairColumns) insertColumn(list, column++, c.heading, c.width);
  fillPairList();
  fillResultList();
  return TRUE;
}

void TransformDialog::fillPairList() {
  CListCtrl list;
  list.m_hWnd = GetDlgItem(kPairList);
  if (list.m_hWnd == nullptr) {
    AfxMessageBox(kNoPairListOnFill, MB_ICONSTOP);
    return;
  }
  // Clearing comes before the null check, so old rows also vanish when there are no longer any
  // points to show.
  if (list.GetItemCount() > 0) list.DeleteAllItems();
  if (state.imagePoints == nullptr || state.targetPoints == nullptr || state.residuals == nullptr)
    return;
  // The state's arrays count from 1 and the list from 0: pair 1 goes to row 0.
  for (int i = 1; i <= state.pairCount; ++i) {
    const PointRow& image = state.imagePoints[i];
    const PointRow& target = state.targetPoints[i];
    const PointRow& residual = state.residuals[i];
    // The seventh value is the length of the residual: dX 0.03 and dY 0.04 give ds 0.05.
    const double values[] = {image.x,    image.y,    target.x,
                             target.y,   residual.x, residual.y,
                             std::hypot(residual.x, residual.y)};
    for (int cell = 0; cell < 7; ++cell) {
      char text[kLineSize];
      // The second argument of unsignedIfZero matches the decimals of the format, here 2; change
      // them together.
      std::snprintf(text, sizeof text, cell == 5 ? kLastResidualFormat : kCellFormat,
                    unsignedIfZero(values[cell], 2));
      // Cell 0 creates the row, so it has to come before the SetItemText calls for the other six.
      if (cell == 0) {
        list.InsertItem(i - 1, text);
      } else {
        list.SetItemText(i - 1, cell, text);
      }
    }
  }
}

void TransformDialog::fillResultList() {
  CListBox list;
  list.m_hWnd = GetDlgItem(kResultList);
  if (list.m_hWnd == nullptr) return;
  if (list.GetCount() > 0) list.ResetContent();
  char line[kLineSize];
  std::snprintf(line, sizeof line, kKindLine, kindCaption(state.kind));
  list.AddString(line);
  if (state.imageData != nullptr) {
    std::snprintf(line, sizeof line, kImageLine, kImageNameRoom, state.imageFileName.c_str());
    list.AddString(line);
  }
  // Without pairs the list ends after the kind and image lines.
  if (state.pairCount == 0) return;
  std::snprintf(line, sizeof line, kPairsLine, static_cast<int>(state.pairCount));
  list.AddString(line);
  // A refused fit has no standard deviation and no sums to show.
  if (state.fitRefused) {
    list.AddString(kRefusedLine);
  } else {
    std::snprintf(line, sizeof line, kSigmaLine, state.sigma0);
    list.AddString(line);
    std::snprintf(line, sizeof line, kSumsLine.c_str(), unsignedIfZero(state.sumResiduals, 4),
                  unsignedIfZero(state.sumSquares, 6));
    list.AddString(line);
  }
  const ImagePlacement& result = state.result;
  const auto three = [](double value) { return unsignedIfZero(value, 3); };
  std::snprintf(line, sizeof line, kOriginLine, three(result.origin.x), three(result.origin.y));
  list.AddString(line);
  std::snprintf(line, sizeof line, kULine, three(result.uVector.x), three(result.uVector.y));
  list.AddString(line);
  std::snprintf(line, sizeof line, kVLine, three(result.vVector.x), three(result.vVector.y));
  list.AddString(line);
}

void TransformDialog::OnOK() {
  // Durchführen is disabled after a refused fit; Enter on it does nothing either.
  if (state.imageData != nullptr && !state.canApply()) return;
  // From here on the members hold what the user sees; the next three lines copy them to the state
  // before it is applied.
  UpdateData(TRUE);
  state.kind = static_cast<TransformKind>(kindChoice);
  state.labelTargets = labelChoice;
  state.lineMode = static_cast<LineMode>(lineModeChoice);
  // The image first: lines and labels follow it only when the host took its new placement.
  if (state.canApply() && state.applyToImage()) {
    if (labelChoice != 0) state.labelTargetPoints();
    // With kUnchanged neither line call runs. Labels come first, before the lines are moved or
    // deleted.
    if (lineModeChoice == kFollow) state.followLines();
    if (lineModeChoice == kDelete) state.deleteLines();
  }
  CDialog::OnOK();
}

// The dialog object is built once, outside the loop, so picked points and choices survive
// reopening. A pick button returns 30583 and loops; OK, Cancel or a failed opening returns another
// value and ends the command.
int runTransformCommand() {
  TransformDialog dialog;
  while (dialog.DoModal() == kReopenDialog) {
  }
  return 0;
}
