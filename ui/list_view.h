// Small helpers over the list-view control that the dialogs share.
#pragma once

#include "platform/dialog.h"

// Adds a column with its heading and width alone (no format: left aligned).
inline void insertColumn(CListCtrl& list, int column, const char* heading, int width) {
  LVCOLUMNA col{LVCF_TEXT | LVCF_WIDTH, 0, width, const_cast<LPSTR>(heading), 0, column};
  list.SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&col));
}

inline bool isRowSelected(CListCtrl& list, int row) {
  return (list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}
