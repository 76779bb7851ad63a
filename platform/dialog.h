// The dialog framework the module's dialogs derive from: modal dialogs built from the module's
// dialog templates, data exchange, message maps, file dialogs and message boxes. The host
// program implements the out-of-line members and exports them. Texts are Latin-1.
#pragma once

#include "platform/resources.h"
#include "platform/windows.h"

class CDialog;

class CWnd {
public:
  HWND m_hWnd = nullptr; // null while no window exists

  BOOL EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
  BOOL SetWindowText(LPCSTR text) { return ::SetWindowTextA(m_hWnd, text); }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
  }
};

class CButton : public CWnd {};

class CListBox : public CWnd {
public:
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  int AddString(LPCSTR text) {
    return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
  }
  int GetCount() { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
};

class CListCtrl : public CWnd {
public:
  int InsertColumn(int column, LPCSTR heading, int format, int width) {
    LVCOLUMNA col{LVCF_TEXT | LVCF_WIDTH | LVCF_FMT, format, width, const_cast<LPSTR>(heading), 0,
                  column};
    return static_cast<int>(
        SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&col)));
  }
  int InsertItem(int item, LPCSTR text) {
    LVITEMA it{LVIF_TEXT, item, 0, 0, 0, const_cast<LPSTR>(text), 0, 0, 0};
    return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it)));
  }
  BOOL SetItemText(int item, int subItem, LPCSTR text) {
    LVITEMA it{LVIF_TEXT, item, subItem, 0, 0, const_cast<LPSTR>(text), 0, 0, 0};
    return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it)));
  }
  int GetItemCount() { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
  UINT GetItemState(int item, UINT mask) {
    return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(item), mask));
  }
  BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
};

// Data exchange between a dialog's controls and its members.
class CDataExchange {
public:
  BOOL m_bSaveAndValidate; // TRUE: controls into members; FALSE: members into controls
  CDialog* m_pDlgWnd;
};

void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Radio(CDataExchange* dx, int firstId, int& value); // index in the group, -1 for none
void DDX_Check(CDataExchange* dx, int id, int& value);      // 0 clear, 1 checked

// One row of a dialog's message map; the map ends with a row whose handler is null.
// For WM_COMMAND the code is the notification (BN_CLICKED); for WM_NOTIFY the NMHDR code, and
// the handler receives the notification header and the result to report.
using MessageHandler = void (*)(CDialog& dialog, NMHDR* header, LRESULT* result);
struct MessageMapEntry {
  UINT message;
  int code;
  int id;
  MessageHandler handler;
};

class CDialog : public CWnd {
public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  virtual ~CDialog();
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // Shows the dialog modally; returns the end code, or -1 when the dialog cannot be created.
  virtual INT_PTR DoModal();
  void EndDialog(int result);
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  HWND GetDlgItem(int id) const; // null when the dialog has no such control

  virtual BOOL OnInitDialog(); // runs the data exchange into the controls
  virtual void DoDataExchange(CDataExchange* dx);
  virtual void OnOK();     // data exchange out of the controls, then EndDialog(IDOK)
  virtual void OnCancel(); // EndDialog(IDCANCEL)
  virtual const MessageMapEntry* GetMessageMap() const; // none by default

  UINT m_templateId;
  CWnd* m_parent;
};

// File dialogs.
constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;

class CFileDialog {
public:
  CFileDialog(BOOL openFileDialog, LPCSTR defaultExtension = nullptr, LPCSTR fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
              CWnd* parent = nullptr);
  INT_PTR DoModal(); // IDOK when the user chose a file
  LPCSTR GetPathName() const { return m_path; }

  BOOL m_open;
  DWORD m_flags;
  char m_defaultExtension[16];
  char m_filter[512];
  char m_path[1024];
};

int AfxMessageBox(LPCSTR text, UINT type = MB_OK);

// Extension-module registration: a module attaching itself passes an address inside itself and
// its resource table, and receives its instance handle.
HINSTANCE AfxAttachModule(const void* addressInModule, const ResourceTable* resources);
void AfxDetachModule(HINSTANCE module);
