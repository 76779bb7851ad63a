// Dialog data exchange: binding controls to members, radio groups and check boxes.
#include "cadhost/dialogs/window.h"

#include <cstdio>

namespace {

using namespace cadhost::dialogs;

Window* windowFor(CDataExchange* dx) {
  if (dx == nullptr || dx->m_pDlgWnd == nullptr) return nullptr;
  const HandleTarget target = resolveHandle(dx->m_pDlgWnd->m_hWnd);
  return target.control == nullptr ? target.window : nullptr;
}

// A control that is missing or of the wrong kind is a fault of the dialog's code, not of the
// user: it is reported and the member is left as it was.
Control* controlFor(CDataExchange* dx, int id, const char* what) {
  Window* window = windowFor(dx);
  if (window == nullptr) return nullptr;
  Control* control = findControl(*window, id);
  if (control == nullptr)
    std::fprintf(stderr, "cadhost: data exchange for %s: dialog %u has no control %d\n", what,
                 dx->m_pDlgWnd->m_templateId, id);
  return control;
}

} // namespace

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  Control* c = controlFor(dx, id, "a control binding");
  control.m_hWnd = c ? c->handle : nullptr;
}

void DDX_Radio(CDataExchange* dx, int firstId, int& value) {
  Control* first = controlFor(dx, firstId, "a radio group");
  if (first == nullptr) return;
  if (first->kind != ControlKind::radioButton) {
    std::fprintf(stderr, "cadhost: data exchange: control %d is not a radio button\n", firstId);
    return;
  }
  const auto group = radioGroup(*windowFor(dx), *first);
  if (dx->m_bSaveAndValidate) {
    value = -1;
    for (std::size_t i = 0; i < group.size(); ++i)
      if (group[i]->checked) value = static_cast<int>(i);
  } else {
    for (std::size_t i = 0; i < group.size(); ++i) group[i]->checked = static_cast<int>(i) == value;
  }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  Control* c = controlFor(dx, id, "a check box");
  if (c == nullptr) return;
  if (dx->m_bSaveAndValidate) value = c->checked ? 1 : 0;
  else c->checked = value != 0;
}
