// Any input lines given to a shown dialog: parsed as dialog input, applied to every kind of
// control, the dialog drawn again, handlers that nest dialogs and message boxes, enable and
// disable controls and refill lists. Must never crash and always end. The transcript is
// plain, so each dialog is drawn once, in the state it closes in.
#include "cadhost/io/console.h"
#include "cadhost/modules/doc_manager.h"
#include "platform/dialog.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr int kList = 1005, kBox = 1017, kNest = 1012, kToggle = 1013, kRefill = 1014;

// The refill button starts disabled and can be pressed only after the toggle button has enabled
// it. Both radio buttons belong to the group opened by WS_GROUP on 1008, although a bitmap stands
// between them.
const ControlTemplate kControls[] = {
    {-1, ControlClass::Button, "&Gruppe", 2, 0, 150, 24, kChild | BS_GROUPBOX, 0},
    {1008, ControlClass::Button, "&Eins", 6, 8, 40, 8, kChild | BS_AUTORADIOBUTTON | WS_GROUP, 0},
    {-1, ControlClass::Static, nullptr, 48, 6, 12, 12, kChild | SS_BITMAP, 137},
    {1009, ControlClass::Button, "&Zwei", 62, 8, 40, 8, kChild | BS_AUTORADIOBUTTON, 0},
    {1019, ControlClass::Button, "&Haken", 6, 26, 60, 8, kChild | BS_AUTOCHECKBOX, 0},
    {kNest, ControlClass::Button, "&Nest", 6, 36, 30, 12, kChild | BS_PUSHBUTTON, 0},
    {kToggle, ControlClass::Button, "&Aus", 40, 36, 30, 12, kChild | BS_PUSHBUTTON, 0},
    {kRefill, ControlClass::Button, "&Füllen", 74, 36, 30, 12, kChild | BS_PUSHBUTTON | WS_DISABLED, 0},
    {kList, ControlClass::ListView, nullptr, 2, 50, 150, 30, kChild | LVS_REPORT | WS_BORDER, 0},
    {1006, ControlClass::ListView, nullptr, 2, 82, 70, 20, kChild | LVS_REPORT | LVS_SINGLESEL, 0},
    {kBox, ControlClass::ListBox, nullptr, 76, 82, 76, 20, kChild | LBS_NOTIFY, 0},
    {1002, ControlClass::Static, nullptr, 2, 104, 20, 10, kChild | SS_BITMAP | SS_NOTIFY, 131},
    {1004, ControlClass::Static, "Text\nmit zwei Zeilen", 30, 104, 40, 16, kChild, 0},
    {IDOK, ControlClass::Button, "&OK", 80, 104, 30, 12, kChild | BS_DEFPUSHBUTTON, 0},
    {IDCANCEL, ControlClass::Button, "Abbru&ch", 114, 104, 30, 12, kChild | BS_PUSHBUTTON, 0},
};
const DialogTemplate kDialogs[] = {
    {600, "Fuzz", 156, 124, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, kControls, std::size(kControls)}};
const ResourceTable kResources{kDialogs, 1, nullptr, 0};

// Number of nested dialogs open below the first one. It outlives a single input, so each increment
// needs its decrement.
int depth = 0;

class FuzzDialog : public CDialog {
public:
  FuzzDialog() : CDialog(600) {}
  // The base class comes first; refill needs the dialog's controls to exist, since it looks them
  // up by id.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    refill();
    return TRUE;
  }
  // Ties refillButton to its control, which toggle relies on, and moves the radio and check box
  // states to or from the members.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Radio(dx, 1008, choice);
    DDX_Check(dx, 1019, check);
    DDX_Control(dx, kRefill, refillButton);
  }
  const MessageMapEntry* GetMessageMap() const override;
  void refill() {
    CListCtrl list;
    list.m_hWnd = GetDlgItem(kList);
    list.DeleteAllItems();
    if (list.InsertColumn(0, "Spalte", LVCFMT_LEFT, 40) == 0) list.InsertColumn(1, "Zweite", LVCFMT_LEFT, 400);
    // Four rows for choice 0 and five for choice 1, with second texts of 0, 30, 60, 90 and 120
    // characters, so some are empty and some long.
    for (int i = 0; i < 4 + choice; ++i) {
      list.InsertItem(i, "Zeile");
      list.SetItemText(i, 1, std::string(static_cast<std::size_t>(i) * 30, 'x').c_str());
    }
    CListBox box;
    box.m_hWnd = GetDlgItem(kBox);
    // Nothing clears this box, so it gains a line with every refill.
    box.AddString("noch eine Zeile");
  }
  int choice = 0, check = 0;
  CButton refillButton;
};

// At depth 3 a message box takes the place of another dialog, so at most four dialogs are open at
// once and the nesting ends.
void nest(CDialog& d, NMHDR*, LRESULT*) {
  if (depth >= 3) {
    MessageBoxA(d.m_hWnd, "zu tief", "Fuzz", MB_YESNO | MB_ICONQUESTION);
    return;
  }
  ++depth;
  FuzzDialog inner;
  // OK in the inner dialog also closes the one that opened it, but with 30583 instead of IDOK, so
  // the closing does not run on through further levels.
  if (inner.DoModal() == IDOK) d.EndDialog(30583);
  --depth;
}
void toggle(CDialog& d, NMHDR*, LRESULT*) {
  auto& self = static_cast<FuzzDialog&>(d);
  // Brings choice up to date from the radio buttons; a later refill then uses the new row count.
  d.UpdateData(TRUE);
  self.refillButton.EnableWindow(!IsWindowEnabled(self.refillButton.m_hWnd));
  d.SetWindowText(std::string(300, 'T').c_str());
}
void refill(CDialog& d, NMHDR*, LRESULT*) { static_cast<FuzzDialog&>(d).refill(); }
void listClick(CDialog& d, NMHDR* header, LRESULT* result) {
  *result = 0;
  if (header->code == NM_DBLCLK) d.EndDialog(7);
}

// Choosing 1009 refills the list without an exchange, so the row count still follows the choice
// last read. NM_CLICK from 1006 reaches listClick too, which closes the dialog only on a double
// click. The null entry ends the table.
const MessageMapEntry kMap[] = {
    {WM_COMMAND, BN_CLICKED, kNest, nest},       {WM_COMMAND, BN_CLICKED, kToggle, toggle},
    {WM_COMMAND, BN_CLICKED, kRefill, refill},   {WM_COMMAND, BN_CLICKED, 1009, refill},
    {WM_NOTIFY, NM_DBLCLK, kList, listClick},    {WM_NOTIFY, NM_CLICK, 1006, listClick},
    {0, 0, 0, nullptr},
};
const MessageMapEntry* FuzzDialog::GetMessageMap() const { return kMap; }

// Only its address is used, to identify the module when attaching.
int marker;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Runs once per process, as the initialiser of a static. Only stdout is silenced; stderr stays
  // open for the fuzzer's reports.
  static const bool quiet = [] {
    cadhost::usePlainTranscript();
    return std::freopen("/dev/null", "w", stdout) != nullptr;
  }();
  (void)quiet;
  // Built with an explicit size, so zero bytes in the input do not cut the script short.
  cadhost::useScriptText(std::string(reinterpret_cast<const char*>(data), size));
  // The resources are attached and pushed before the dialog is made, so that template 600 can be
  // found, and are taken down in reverse order so the next input starts afresh.
  const HINSTANCE module = AfxAttachModule(&marker, &kResources);
  cadhost::modules::documentManager().pushResourceHandle(module);
  FuzzDialog dialog;
  dialog.DoModal();
  cadhost::modules::documentManager().popResourceHandle();
  AfxDetachModule(module);
  return 0;
}
