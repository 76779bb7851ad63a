// The control messages the module sends: list view, list box, buttons, texts, enabling.
#include "cadhost/modules/doc_manager.h"
#include "tests/cadhost/dialogs/test_dialogs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace dialogtest;

int marker;

class ControlMessages : public testing::Test {
protected:
  void SetUp() override {
    module_ = AfxAttachModule(&marker, &testResources());
    cadhost::modules::documentManager().pushResourceHandle(module_);
  }
  void TearDown() override {
    cadhost::modules::documentManager().popResourceHandle();
    AfxDetachModule(module_);
  }
  // Runs checks inside a shown dialog, then shows it once more with script.
  std::string run(const std::function<void(TestDialog&)>& checks, const std::string& script = "{esc}\n") {
    TestDialog dialog;
    dialog.onInit = checks;
    return transcriptOf(script, [&] { dialog.DoModal(); });
  }
  HINSTANCE module_ = nullptr;
};

std::string cell(CListCtrl& list, int row, int sub) {
  char buffer[8] = {};
  LVITEMA item{LVIF_TEXT, row, sub, 0, 0, buffer, static_cast<int>(sizeof buffer), 0, 0};
  SendMessageA(list.m_hWnd, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return buffer;
}

void setSelected(CListCtrl& list, int row, bool on) {
  LVITEMA item{LVIF_STATE, 0, 0, on ? LVIS_SELECTED : 0u, LVIS_SELECTED, nullptr, 0, 0, 0};
  SendMessageA(list.m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

TEST_F(ControlMessages, ListViewRowsCellsAndSelection) {
  const std::string transcript = run([](TestDialog& d) {
    CListCtrl list;
    list.m_hWnd = d.GetDlgItem(kList);
    ASSERT_EQ(list.GetItemCount(), 3); // filled by the dialog's initialisation
    // An item inserted in the middle moves the rows below it.
    EXPECT_EQ(list.InsertItem(1, "neu"), 1);
    EXPECT_EQ(cell(list, 1, 0), "neu");
    EXPECT_EQ(cell(list, 2, 0), "x1");
    EXPECT_EQ(cell(list, 2, 1), "d1");
    // Texts are cut to the caller's buffer, always terminated.
    EXPECT_TRUE(list.SetItemText(0, 1, "a long cell text"));
    EXPECT_EQ(cell(list, 0, 1), "a long ");
    // Cells outside the rows or columns are refused.
    EXPECT_FALSE(list.SetItemText(9, 0, "x"));
    EXPECT_FALSE(list.SetItemText(0, 5, "x"));
    // Several rows can be selected here.
    setSelected(list, 0, true);
    setSelected(list, 3, true);
    EXPECT_EQ(d.selection(kList), "[0,3]");
    EXPECT_EQ(list.GetItemState(3, LVIS_SELECTED), LVIS_SELECTED);
    EXPECT_EQ(list.GetItemState(3, LVIS_FOCUSED), 0u); // only the mask asked for
    setSelected(list, 0, false);
    EXPECT_EQ(d.selection(kList), "[3]");
    EXPECT_EQ(list.GetItemState(42, LVIS_SELECTED), 0u);

    CListCtrl single;
    single.m_hWnd = d.GetDlgItem(kSingleList);
    setSelected(single, 0, true);
    setSelected(single, 1, true);
    EXPECT_EQ(d.selection(kSingleList), "[1]");

    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.InsertItem(5, "first"), 0); // past the end: appended
  });
  EXPECT_NE(transcript.find("#1005 list, 1 rows"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("#1006 list, 2 rows, selected 1"), std::string::npos) << transcript;
}

TEST_F(ControlMessages, ListBoxLinesStayInOrder) {
  const std::string transcript = run([](TestDialog& d) {
    CListBox box;
    box.m_hWnd = d.GetDlgItem(kResults);
    box.ResetContent();
    EXPECT_EQ(box.GetCount(), 0);
    EXPECT_EQ(box.AddString("zweite"), 0);
    EXPECT_EQ(box.AddString("erste"), 1); // not sorted
    EXPECT_EQ(box.GetCount(), 2);
    char line[32] = {};
    EXPECT_EQ(SendMessageA(box.m_hWnd, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(line)), 5);
    EXPECT_STREQ(line, "erste");
    EXPECT_EQ(SendMessageA(box.m_hWnd, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(line)), LB_ERR);
  });
  EXPECT_LT(transcript.find("zweite"), transcript.find("erste"));
}

TEST_F(ControlMessages, TextsChecksAndEnabling) {
  const std::string transcript = run([](TestDialog& d) {
    EXPECT_TRUE(SetWindowTextA(d.GetDlgItem(kTitle), "Tarvelin 3.0"));
    EXPECT_TRUE(SetWindowTextA(d.m_hWnd, "Neuer Titel"));
    const HWND check = d.GetDlgItem(kCheck);
    SendMessageA(check, BM_SETCHECK, 1, 0);
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), 1);
    const HWND button = d.GetDlgItem(kPick);
    EXPECT_TRUE(IsWindowEnabled(button));
    EXPECT_EQ(EnableWindow(button, FALSE), FALSE); // it was enabled
    EXPECT_FALSE(IsWindowEnabled(button));
    EXPECT_EQ(EnableWindow(d.GetDlgItem(kDisabled), TRUE), TRUE); // it was disabled
    EXPECT_EQ(d.GetDlgItem(4711), nullptr);
    EXPECT_EQ(SendMessageA(nullptr, LB_GETCOUNT, 0, 0), 0);
  }, "b\nw\n{esc}\n");
  EXPECT_NE(transcript.find("Tarvelin 3.0"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("+- Neuer Titel -"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("[x] Ziel"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("{&Bild}"), std::string::npos) << transcript;
  // The disabled "&Bild" cannot be pressed; the enabled "&Welt" now can (it has no handler
  // but logs through the map).
  EXPECT_NE(transcript.find("(\"&Bild\": that control is disabled now)"), std::string::npos) << transcript;
}

TEST_F(ControlMessages, ColumnsWidenToShowTheirTextsWhereTheListHasRoom) {
  const std::string transcript = run([](TestDialog& d) {
    CListCtrl wide, narrow;
    wide.m_hWnd = d.GetDlgItem(kList); // 180 units: room for every text, not for 12 pixels each
    narrow.m_hWnd = d.GetDlgItem(kSingleList); // 88 units: too narrow for them
    for (CListCtrl* list : {&wide, &narrow}) {
      list->DeleteAllItems();
      list->InsertColumn(0, "Koor X", LVCFMT_LEFT, 12);
      list->InsertColumn(1, "Koor Y", LVCFMT_LEFT, 12);
      list->InsertItem(0, "3520100.00  ");
      list->SetItemText(0, 1, "5800100.00");
    }
  });
  EXPECT_NE(transcript.find("| 3520100.00 5800100.00 "), std::string::npos) << transcript;
  // The narrow list has no room for them: a number is never shown cut, so it is marked instead.
  EXPECT_NE(transcript.find("| ###### ######"), std::string::npos) << transcript;
}

} // namespace
