/*
 * Static tables describe two dialogs, and TestDialog turns what happens in them into log lines
 * that a test can compare. A matching entry of kMessageMap leads to a free handler, which casts
 * the CDialog back to TestDialog and appends to its log. OnInitDialog fills the lists for kMain
 * only, and DoDataExchange is likewise limited to kMain. transcriptOf sets the input script before
 * it runs the body, so dialogs run there read from that script while their output is captured.
 */
#include "tests/cadhost/dialogs/test_dialogs.h"

#include "cadhost/io/console.h"
#include "host/latin1.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace dialogtest {
namespace {

// A named constant because kMainControls takes its c_str() pointer: the characters have to live as
// long as the table does.
constexpr auto kEraseCaption = latin1("l&öschen");
constexpr auto kNoticeText = latin1("Klicken Sie auf das Logo, um die Website aufzurufen.\nDort gibt es Neuigkeiten für Sie.");

constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;

// WS_GROUP stands on kRadioA alone, so kRadioB and kRadioC belong to its group. kSketch lacks the
// SS_NOTIFY that kLogo has, which is what keeps its clicks from being reported.
const ControlTemplate kMainControls[] = {
    {-1, ControlClass::Button, "&Art", 4, 0, 190, 24, kChild | BS_GROUPBOX, 0},
    {kRadioA, ControlClass::Button, "H&elmert", 10, 10, 50, 8, kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0},
    {kSketch, ControlClass::Static, nullptr, 62, 8, 16, 16, kChild | SS_BITMAP, 137},
    {kRadioB, ControlClass::Button, "&XY", 80, 10, 40, 8, kChild | BS_AUTORADIOBUTTON, 0},
    {kRadioC, ControlClass::Button, "&Para", 130, 10, 50, 8, kChild | BS_AUTORADIOBUTTON, 0},
    {kCheck, ControlClass::Button, "Ziel &markieren", 10, 28, 80, 8, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0},
    {kPick, ControlClass::Button, "&Bild", 10, 40, 40, 12, kChild | BS_PUSHBUTTON | WS_TABSTOP, 0},
    {kErase, ControlClass::Button, kEraseCaption.c_str(), 60, 40, 40, 12, kChild | BS_PUSHBUTTON | WS_TABSTOP, 0},
    {kNested, ControlClass::Button, "&Nested", 110, 40, 40, 12, kChild | BS_PUSHBUTTON | WS_TABSTOP, 0},
    {kDisabled, ControlClass::Button, "&Welt", 150, 40, 40, 12, kChild | BS_PUSHBUTTON | WS_DISABLED, 0},
    {kList, ControlClass::ListView, nullptr, 10, 56, 180, 48, kChild | LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 0},
    {kSingleList, ControlClass::ListView, nullptr, 10, 104, 88, 40, kChild | LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP, 0},
    {kResults, ControlClass::ListBox, nullptr, 100, 104, 90, 40, kChild | LBS_NOTIFY | WS_BORDER | WS_VSCROLL, 0},
    {kTitle, ControlClass::Static, "Version", 10, 146, 80, 8, kChild | SS_LEFT, 0},
    {kLogo, ControlClass::Static, nullptr, 150, 146, 30, 16, kChild | SS_BITMAP | SS_NOTIFY, 131},
    {IDOK, ControlClass::Button, "&OK", 60, 164, 40, 12, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
    {IDCANCEL, ControlClass::Button, "Abbre&chen", 110, 164, 44, 12, kChild | BS_PUSHBUTTON | WS_TABSTOP, 0},
};

// Reusing kLogo's id lets the one message map entry log clicks on the picture in either dialog.
const ControlTemplate kNoButtonControls[] = {
    {kLogo, ControlClass::Static, nullptr, 4, 4, 30, 16, kChild | SS_BITMAP | SS_NOTIFY, 131},
    {1026, ControlClass::ListBox, nullptr, 4, 40, 110, 30, kChild | LBS_NOSEL | WS_BORDER, 0},
    {-1, ControlClass::Static, kNoticeText.c_str(), 40, 2, 76, 36, kChild | SS_LEFT, 0},
};

const DialogTemplate kDialogs[] = {
    {kMain, "Test", 200, 180, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, kMainControls,
     std::size(kMainControls)},
    {kNoButtons, "Info", 120, 80, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW,
     kNoButtonControls, std::size(kNoButtonControls)},
};

// Not a real picture: the runtime only needs to find it.
const unsigned char kLogoBytes[] = {'B', 'M', 0, 0};
const BitmapResource kBitmaps[] = {{131, kLogoBytes, sizeof kLogoBytes}};

const ResourceTable kResources{kDialogs, std::size(kDialogs), kBitmaps, std::size(kBitmaps)};

// The cast is unchecked. It holds because kMessageMap is handed out only by
// TestDialog::GetMessageMap.
TestDialog& self(CDialog& d) { return static_cast<TestDialog&>(d); }

// Without a header the logged id is -1.
void logClick(CDialog& d, NMHDR* header, LRESULT*) {
  self(d).log.push_back("click " + std::to_string(header ? static_cast<int>(header->idFrom) : -1));
}

void pick(CDialog& d, NMHDR*, LRESULT*) {
  auto& dialog = self(d);
  // Reads the controls into kind and checked before the dialog ends, so the members hold the
  // user's choices when the caller sees kReopen.
  dialog.UpdateData(TRUE);
  dialog.EndDialog(kReopen);
  // The window is hidden but still there until this handler returns.
  dialog.log.push_back(std::string("pick, window ") + (dialog.m_hWnd && dialog.GetDlgItem(kPick) ? "kept" : "gone"));
}

void nested(CDialog& d, NMHDR*, LRESULT*) {
  auto& dialog = self(d);
  if (dialog.onNested) dialog.onNested(dialog);
}

// Needs both header and result. The selection is read at the moment of the notification: with row
// 1 selected, a click in kList logs "notify 1005 click [1]".
void notify(CDialog& d, NMHDR* header, LRESULT* result) {
  auto& dialog = self(d);
  const int id = static_cast<int>(header->idFrom);
  const char* what = header->code == NM_CLICK ? "click" : header->code == NM_DBLCLK ? "dblclick" : "?";
  dialog.log.push_back("notify " + std::to_string(id) + " " + what + " " + dialog.selection(id));
  *result = 0;
}

// The zero entry ends the table, as GetMessageMap returns a bare pointer with no length.
// BN_CLICKED also catches a picture's STN_CLICKED, since both are 0. The entries for kDisabled and
// kSketch make a click that wrongly gets through show up in the log.
const MessageMapEntry kMessageMap[] = {
    {WM_COMMAND, BN_CLICKED, kPick, pick},
    {WM_COMMAND, BN_CLICKED, kErase, logClick},
    {WM_COMMAND, BN_CLICKED, kRadioB, logClick},
    {WM_COMMAND, BN_CLICKED, kNested, nested},
    {WM_COMMAND, BN_CLICKED, kDisabled, logClick},
    {WM_COMMAND, BN_CLICKED, kLogo, logClick},
    {WM_COMMAND, BN_CLICKED, kSketch, logClick},
    {WM_NOTIFY, NM_CLICK, kList, notify},
    {WM_NOTIFY, NM_DBLCLK, kList, notify},
    {WM_NOTIFY, NM_CLICK, kSingleList, notify},
    {0, 0, 0, nullptr},
};

} // namespace

// initCount and windowsSeen are not reset here, so they add up over several runs of one object.
BOOL TestDialog::OnInitDialog() {
  ++initCount;
  windowsSeen.push_back(m_hWnd);
  CDialog::OnInitDialog();
  if (m_templateId == kMain) {
    CListCtrl list;
    list.m_hWnd = GetDlgItem(kList);
    list.InsertColumn(0, "Bild X", LVCFMT_LEFT, 80);
    list.InsertColumn(1, "dX", LVCFMT_LEFT, 60);
    for (int row = 0; row < 3; ++row) {
      list.InsertItem(row, ("x" + std::to_string(row)).c_str());
      list.SetItemText(row, 1, ("d" + std::to_string(row)).c_str());
    }
    CListCtrl single;
    single.m_hWnd = GetDlgItem(kSingleList);
    single.InsertColumn(0, "Befehl", LVCFMT_LEFT, 80);
    single.InsertItem(0, "TARV");
    single.InsertItem(1, "TARV-NH");
    CListBox results;
    results.m_hWnd = GetDlgItem(kResults);
    results.AddString("Transformationstyp: Helmert");
  }
  // Comes last so that the hook finds the lists already filled.
  if (onInit) onInit(*this);
  return TRUE;
}

// kNoButtons has neither control, hence the early return. kind is the index within the radio
// group: 0 for kRadioA, 1 for kRadioB, 2 for kRadioC.
void TestDialog::DoDataExchange(CDataExchange* dx) {
  if (m_templateId != kMain) return;
  DDX_Radio(dx, kRadioA, kind);
  DDX_Check(dx, kCheck, checked);
}

void TestDialog::OnOK() {
  // The base call goes first, so the line below logs the members as they stand after it.
  CDialog::OnOK();
  log.push_back("ok kind=" + std::to_string(kind) + " checked=" + std::to_string(checked));
}

void TestDialog::OnCancel() {
  CDialog::OnCancel();
  log.push_back("cancel");
}

const MessageMapEntry* TestDialog::GetMessageMap() const { return kMessageMap; }

// Rows come out in ascending order, and no selection gives "[]".
std::string TestDialog::selection(int listId) {
  CListCtrl list;
  list.m_hWnd = GetDlgItem(listId);
  std::string out;
  for (int row = 0; row < list.GetItemCount(); ++row)
    if (list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) out += (out.empty() ? "" : ",") + std::to_string(row);
  return "[" + out + "]";
}

// Calls must not be nested, because googletest allows one stdout capture at a time.
std::string transcriptOf(const std::string& script, const std::function<void()>& body) {
  cadhost::useScriptText(script);
  testing::internal::CaptureStdout();
  body();
  // Pushes out text still held in the stdio buffer while the capture is on.
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

const ResourceTable& testResources() { return kResources; }

} // namespace dialogtest
