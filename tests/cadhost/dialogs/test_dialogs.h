// Dialogs of the tests' own: a resource table with a few templates, a dialog class that logs
// what reaches its handlers, and a fixture that makes the table current and captures the
// transcript.
#pragma once

#include "platform/dialog.h"

#include <functional>
#include <string>
#include <vector>

namespace dialogtest {

// Control ids of template kMain.
constexpr int kMain = 500;        // every kind of control
constexpr int kNoButtons = 501;   // a list box and a notifying picture, no buttons
constexpr int kMissing = 599;     // not in the table
constexpr int kRadioA = 1008, kRadioB = 1009, kRadioC = 1010;
constexpr int kCheck = 1019;
constexpr int kPick = 1011;       // "&Bild" ends the dialog with kReopen
constexpr int kErase = 1023;      // "l&öschen"
constexpr int kNested = 1012;     // "&Nested" runs another dialog and reads a line
constexpr int kDisabled = 1014;   // starts disabled
constexpr int kList = 1005;       // list view, several rows selectable
constexpr int kSingleList = 1006; // list view, single selection
constexpr int kResults = 1017;    // list box
constexpr int kLogo = 1002;       // picture that reports clicks
constexpr int kSketch = 1003;     // picture that does not
constexpr int kTitle = 1004;      // static text
constexpr int kReopen = 30583;

// A dialog that logs every handler call in order ("click 1011", "notify 1005 -2 [1]", ...).
class TestDialog : public CDialog {
public:
  explicit TestDialog(UINT templateId = kMain) : CDialog(templateId) {}

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  const MessageMapEntry* GetMessageMap() const override;

  // The selected rows of a list view, "[0,2]".
  std::string selection(int listId);

  int kind = 0;
  int checked = 0;
  int initCount = 0;
  std::vector<std::string> log;
  std::vector<HWND> windowsSeen;
  // Runs inside OnInitDialog after the default initialisation, when set.
  std::function<void(TestDialog&)> onInit;
  // Runs on a click of kNested, when set.
  std::function<void(TestDialog&)> onNested;
};

// Runs body with script as the input and returns the transcript it printed.
std::string transcriptOf(const std::string& script, const std::function<void()>& body);

const ResourceTable& testResources();

} // namespace dialogtest
