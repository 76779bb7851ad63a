// CDialog: the modal run of a dialog built from a template in the current resources.
#include "cadhost/io/console.h"
#include "cadhost/dialogs/actions.h"
#include "cadhost/dialogs/dialog_input.h"
#include "cadhost/dialogs/module_resources.h"
#include "cadhost/dialogs/render.h"
#include "cadhost/dialogs/window.h"

#include <memory>
#include <optional>
#include <string>

namespace {

using namespace cadhost;
using namespace cadhost::dialogs;

// Owns the window of one showing: on every path out of the modal run the window's handles are
// withdrawn and the dialog's m_hWnd is null again.
class Showing {
public:
  Showing(CDialog& dialog, const DialogTemplate& source, HINSTANCE resources)
      : dialog_(dialog), window_(createWindow(dialog, source, resources)) {
    dialog_.m_hWnd = window_->handle;
  }
  ~Showing() {
    dialog_.m_hWnd = nullptr;
    destroyWindow(std::move(window_));
  }
  Showing(const Showing&) = delete;
  Showing& operator=(const Showing&) = delete;
  Window& window() { return *window_; }

private:
  CDialog& dialog_;
  std::unique_ptr<Window> window_;
};

void refuse(const std::string& why) {
  if (outputMidLine()) print("\n");
  print("The dialog cannot be shown: " + why + "\n");
}

Window* ownWindow(const CDialog& dialog) {
  const HandleTarget target = resolveHandle(dialog.m_hWnd);
  return target.control == nullptr && target.window && target.window->dialog == &dialog
             ? target.window
             : nullptr;
}

} // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_parent(parent) {}

CDialog::~CDialog() { forgetFocus(*this); }

INT_PTR CDialog::DoModal() {
  if (ownWindow(*this) != nullptr) {
    refuse("dialog " + std::to_string(m_templateId) + " is shown already");
    return -1;
  }
  const HINSTANCE resources = currentResources();
  const int id = static_cast<int>(m_templateId);
  const DialogTemplate* source = findDialogTemplate(resources, id);
  if (source == nullptr) {
    if (resources == nullptr)
      refuse("no module's resources are current, so dialog template " + std::to_string(id) + " cannot be found");
    else if (attachedResources(resources) == nullptr)
      refuse("the current resources (" + moduleName(resources) + ") hold no dialog templates");
    else
      refuse("the current resources (" + moduleName(resources) + ") hold no dialog template " + std::to_string(id));
    return -1;
  }

  Showing showing(*this, *source, resources);
  Window& window = showing.window();
  OnInitDialog();
  if (!restoreFocus(window)) setInitialFocus(window);
  bool draw = true;
  while (!window.ending) {
    Action action;
    {
      // A terminal is raw from before the drawing until a key was read, so that a key typed
      // as soon as the dialog shows is not lost; handlers then run on a normal terminal.
      std::optional<RawTerminal> raw;
      if (inputSource() == InputSource::terminal) raw.emplace();
      if (draw) showWindow(window);
      action = readDialogAction(window);
    }
    draw = applyAction(window, action);
    if (action.kind == ActionKind::endOfInput && !window.ending) {
      // Input is over: nothing can answer the dialog any more.
      print("  (input ended: the dialog is cancelled)\n");
      EndDialog(IDCANCEL);
    }
  }
  // With a plain transcript no showing was drawn: the drawing code still sees the state
  // the dialog ends in.
  if (plainTranscript()) (void)renderWindow(window);
  // An end that is neither OK nor Cancel leaves for the drawing and comes back.
  if (window.endCode != IDOK && window.endCode != IDCANCEL) rememberFocus(window);
  return window.endCode;
}

void CDialog::EndDialog(int result) {
  Window* window = ownWindow(*this);
  if (window == nullptr) return;
  window->ending = true;
  window->endCode = result;
  window->visible = false; // hidden at once; destroyed when the current handler has returned
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  if (ownWindow(*this) == nullptr) return FALSE;
  CDataExchange exchange{saveAndValidate, this};
  DoDataExchange(&exchange);
  return TRUE;
}

HWND CDialog::GetDlgItem(int id) const {
  Window* window = ownWindow(*this);
  if (window == nullptr) return nullptr;
  const Control* control = findControl(*window, id);
  return control ? control->handle : nullptr;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

const MessageMapEntry* CDialog::GetMessageMap() const { return nullptr; }
