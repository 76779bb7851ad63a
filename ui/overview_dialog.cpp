// The command overview: lists the table's commands, opens their help topics, starts one.
#include "ui/overview_dialog.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "host/arx.h"
#include "host/command_context.h"
#include "host/command_table.h"
#include "host/identity.h"
#include "platform/dialog.h"
#include "ui/list_view.h"
#include "ui/overview_rows.h"
#include "ui/resource_ids.h"
#include "ui/shell_actions.h"

namespace {

constexpr const char* kHelpFile = "tarvelin.hlp";
constexpr const char* kContentsTopic = "INHALT";

// Module-wide, one overview at a time. rowCommands: table index of each list row, from the
// dialog's initialisation until it ends. selectedRow: k + 1 once list row k was double-clicked.
// helpTopic: "*" from loading on, then the last click's topic, kept across openings.
std::unique_ptr<int[]> rowCommands;
int selectedRow = 0;
const char* helpTopic = "*";

class CommandOverviewDialog : public CDialog {
public:
  CommandOverviewDialog() : CDialog(kOverviewTemplate, nullptr) {}

  void DoDataExchange(CDataExchange* dx) override {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kCommandList, list);
  }

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    char title[64];
    std::snprintf(title, sizeof title, "%s %s", kProductName, kProductVersion);
    SetWindowTextA(GetDlgItem(kTitleText), title);
    insertColumn(list, 0, "Befehl", 180);
    insertColumn(list, 1, "Beschreibung", 345);
    fillRows();
    return TRUE;
  }

  void OnOK() override {
    const int row = selectedListRow();
    CDialog::OnOK();
    if (row < 0 || !rowCommands) {
      rowCommands.reset();
      return;
    }
    const CommandEntry& entry = CommandTable[rowCommands[row]];
    rowCommands.reset();
    // The dialog has ended; its modal run returns once the command is over.
    if (entry.handler != nullptr) entry.handler();
  }

  void OnCancel() override {
    CDialog::OnCancel();
    rowCommands.reset();
  }

  const MessageMapEntry* GetMessageMap() const override;

  // The selected list row, searched from the last row up; -1 for none.
  int selectedListRow() {
    if (list.m_hWnd == nullptr) return -1;
    for (int row = list.GetItemCount() - 1; row >= 0; --row) {
      if (isRowSelected(list, row)) return row;
    }
    return -1;
  }

  CListCtrl list;

private:
  void fillRows() {
    const int count = countTableRows(CommandTable);
    rowCommands = std::make_unique<int[]>(count + 10);
    std::vector<OverviewRow> rows(count);
    const int listed = collectOverviewRows(CommandTable, rowCommands.get(), rows.data());
    for (int k = 0; k < listed; ++k) {
      list.InsertItem(k, rows[k].command);
      list.SetItemText(k, 1, rows[k].description);
    }
  }
};

CommandOverviewDialog& overview(CDialog& dialog) { return static_cast<CommandOverviewDialog&>(dialog); }

void reportZero(LRESULT* result) {
  if (result != nullptr) *result = 0;
}

void onDoubleClick(CDialog& dialog, NMHDR*, LRESULT* result) {
  reportZero(result);
  selectedRow = 0;
  const int row = overview(dialog).selectedListRow();
  if (row < 0) return;
  selectedRow = row + 1;
  dialog.EndDialog(IDOK);
}

void onHelp(CDialog&, NMHDR*, LRESULT*) { acedHelp(kHelpFile, helpTopic, 0); }

void onClick(CDialog& dialog, NMHDR*, LRESULT* result) {
  helpTopic = kContentsTopic;
  const int row = overview(dialog).selectedListRow();
  if (row >= 0 && rowCommands) helpTopic = CommandTable[rowCommands[row]].globalName;
  reportZero(result);
}

void onLogo(CDialog&, NMHDR*, LRESULT*) { openMakerWebPage(); }

constexpr MessageMapEntry kMessageMap[] = {
    {WM_NOTIFY, NM_DBLCLK, kCommandList, onDoubleClick},
    {WM_COMMAND, BN_CLICKED, kHelpButton, onHelp},
    {WM_NOTIFY, NM_CLICK, kCommandList, onClick},
    {WM_COMMAND, BN_CLICKED, kLogoPicture, onLogo},
    {0, 0, 0, nullptr},
};

const MessageMapEntry* CommandOverviewDialog::GetMessageMap() const { return kMessageMap; }

} // namespace

int runOverview() {
  selectedRow = 0;
  ModuleResourceScope resources; // template 135 and bitmap 131 are the module's
  CommandOverviewDialog dialog;
  dialog.DoModal();
  if (selectedRow != 0 && rowCommands) {
    const CommandEntry& entry = CommandTable[rowCommands[selectedRow - 1]];
    rowCommands.reset();
    if (entry.handler != nullptr) entry.handler();
  }
  rowCommands.reset();
  return 0;
}
