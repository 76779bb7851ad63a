// The modal run of dialogs built from templates: opening, the script lines on every kind of
// control, data exchange, message routing, end codes, reopening and nested runs.
#include "cadhost/io/console.h"
#include "cadhost/dialogs/window.h"
#include "cadhost/modules/doc_manager.h"
#include "cadhost/modules/module_address.h"
#include "tests/cadhost/dialogs/test_dialogs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace dialogtest;

int marker; // an address inside this executable: the module whose resources the tests use

class DialogRuntime : public testing::Test {
protected:
  void SetUp() override {
    module_ = AfxAttachModule(&marker, &testResources());
    ASSERT_NE(module_, nullptr);
    cadhost::modules::documentManager().pushResourceHandle(module_);
  }
  void TearDown() override {
    cadhost::modules::documentManager().popResourceHandle();
    AfxDetachModule(module_);
  }

  // Shows dialog once with script as input; returns the end code, fills transcript.
  INT_PTR show(TestDialog& dialog, const std::string& script) {
    INT_PTR code = 0;
    transcript = transcriptOf(script, [&] { code = dialog.DoModal(); });
    return code;
  }

  std::string joined(const std::vector<std::string>& log) {
    std::string out;
    for (const auto& entry : log) out += (out.empty() ? "" : " | ") + entry;
    return out;
  }

  HINSTANCE module_ = nullptr;
  std::string transcript;
};

TEST_F(DialogRuntime, TemplateOutsideTheCurrentResourcesDoesNotOpen) {
  struct Case {
    const char* name;
    UINT templateId;
    HINSTANCE pushed; // pushed on top of the test's resources; null: none pushed
    const char* said;
  };
  // An address in the C library: a module that attached no resources.
  const HINSTANCE library = cadhost::modules::moduleOfAddress(reinterpret_cast<const void*>(&std::fputs));
  const Case cases[] = {
      {"unknown id", kMissing, nullptr, "hold no dialog template 599"},
      {"other module current", kMain, library, "hold no dialog templates"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.pushed) cadhost::modules::documentManager().pushResourceHandle(c.pushed);
    TestDialog dialog(c.templateId);
    EXPECT_EQ(show(dialog, "{enter}\n"), -1);
    if (c.pushed) cadhost::modules::documentManager().popResourceHandle();
    EXPECT_NE(transcript.find("The dialog cannot be shown"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find(c.said), std::string::npos) << transcript;
    EXPECT_EQ(dialog.initCount, 0);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
  }
}

TEST_F(DialogRuntime, NoResourcesCurrentDoesNotOpen) {
  cadhost::modules::documentManager().popResourceHandle();
  TestDialog dialog;
  EXPECT_EQ(show(dialog, "{enter}\n"), -1);
  cadhost::modules::documentManager().pushResourceHandle(module_);
  EXPECT_NE(transcript.find("no module's resources are current"), std::string::npos) << transcript;
}

TEST_F(DialogRuntime, FirstShowingDrawsEveryControlFromTheTemplate) {
  TestDialog dialog;
  dialog.kind = 2;
  dialog.checked = 1;
  show(dialog, "{esc}\n");
  const char* expected[] = {
      "+- Test -",                  // caption in the frame
      "[X]",                        // close box
      "+- &Art -",                  // group box with its mnemonic
      "( ) H&elmert", "(o) &Para",  // radio group from the data exchange
      "[x] Ziel &markieren",        // check box
      "[&Bild]", "[l&öschen]",      // buttons, Latin-1 shown as UTF-8
      "{&Welt}",                    // disabled button
      "Bild X", "x0", "d2",         // list view header and cells
      "TARV-NH",                    // second list view
      "Transformationstyp",         // list box line
      "Version",                    // static text
      "131", "?137",                // pictures: present and missing bitmap
      "#1014 button \"&Welt\" disabled",
      "#1 button \"&OK\" default",
      "#1010 radio \"&Para\" checked",
      "#1005 list, 3 rows",
  };
  for (const char* text : expected) EXPECT_NE(transcript.find(text), std::string::npos) << text << "\n" << transcript;
  // Rows start at y / 8 inside the frame: the group box on the row below the caption.
  const auto lines = [&] {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < transcript.size()) {
      const std::size_t end = transcript.find('\n', start);
      out.push_back(transcript.substr(start, end - start));
      start = end == std::string::npos ? transcript.size() : end + 1;
    }
    return out;
  }();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("+- Test -", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].find("+- &Art -"), 2u) << lines[1];           // x 4 -> column 1 inside the frame
  EXPECT_EQ(lines[2].find("( ) H&elmert"), 3u) << lines[2];       // x 10 -> column 2 + frame
}

TEST_F(DialogRuntime, ScriptLinesReachTheControlsAndTheMessageMap) {
  struct Case {
    const char* name;
    const char* script;
    INT_PTR code;
    const char* log;
  };
  const Case cases[] = {
      {"Enter presses the default button", "{enter}\n", IDOK, "ok kind=0 checked=0"},
      {"an empty line is Enter", "\n", IDOK, "ok kind=0 checked=0"},
      {"Escape cancels", "{esc}\n", IDCANCEL, "cancel"},
      {"^C cancels", "^C\n", IDCANCEL, "cancel"},
      {"the close box cancels", "{close}\n", IDCANCEL, "cancel"},
      {"the end of input cancels", "", IDCANCEL, "cancel"},
      {"click on OK", "click 1\n", IDOK, "ok kind=0 checked=0"},
      {"mnemonic ends the dialog with the handler's code", "b\n", kReopen, "pick, window kept"},
      {"mnemonic of a Latin-1 letter", "ö\n{esc}\n", IDCANCEL, "click 1023 | cancel"},
      {"mnemonics ignore case", "Ö\nB\n", kReopen, "click 1023 | pick, window kept"},
      {"radio click checks it and notifies", "click 1009\n{enter}\n", IDOK, "click 1009 | ok kind=1 checked=0"},
      {"radio without handler still checks", "p\n{enter}\n", IDOK, "ok kind=2 checked=0"},
      {"check box toggles", "m\n{enter}\n", IDOK, "ok kind=0 checked=1"},
      {"check box twice is clear", "click 1019\nclick 1019\n{enter}\n", IDOK, "ok kind=0 checked=0"},
      {"disabled button cannot be clicked", "click 1014\nw\n{esc}\n", IDCANCEL, "cancel"},
      {"picture without notify stays quiet", "click 1003\n{esc}\n", IDCANCEL, "cancel"},
      {"notifying picture reports its click", "click 1002\n{esc}\n", IDCANCEL, "click 1002 | cancel"},
      {"click on a row selects it alone", "select 1005 0,2\nclick 1005 1\n{esc}\n", IDCANCEL,
       "notify 1005 click [1] | cancel"},
      {"click on the empty area clears the selection", "select 1005 0,2\nclick 1005\n{esc}\n", IDCANCEL,
       "notify 1005 click [] | cancel"},
      {"double click on a row clicks, then double-clicks", "dblclick 1005 2\n{esc}\n", IDCANCEL,
       "notify 1005 click [2] | notify 1005 dblclick [2] | cancel"},
      {"double click keeps the selection", "select 1005 0,2\ndblclick 1005\n{esc}\n", IDCANCEL,
       "notify 1005 dblclick [0,2] | cancel"},
      {"select sends nothing", "select 1005 1\n{esc}\n", IDCANCEL, "cancel"},
      {"single-selection list refuses two rows", "select 1006 0,1\nclick 1006 1\n{esc}\n", IDCANCEL,
       "notify 1006 click [1] | cancel"},
      {"rows out of range are refused", "click 1005 7\nselect 1005 3\n{esc}\n", IDCANCEL, "cancel"},
      {"lines that are no dialog input are refused", "frobnicate\nclick\nclick x\nclick 4711\n{enter}\n", IDOK,
       "ok kind=0 checked=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDialog dialog;
    EXPECT_EQ(show(dialog, c.script), c.code) << transcript;
    EXPECT_EQ(joined(dialog.log), c.log) << transcript;
    EXPECT_EQ(dialog.m_hWnd, nullptr);
  }
}

TEST_F(DialogRuntime, RefusedLinesSayWhy) {
  TestDialog dialog;
  show(dialog, "click 1014\nclick 1005 7\nselect 1006 0,1\nclick 4711\nz\nfrobnicate\n{esc}\n");
  const char* notes[] = {"(control 1014 \"&Welt\" is disabled)", "list 1005 has no row 7", "allows one selected row only",
                         "no control 4711",
                         // the letters that do work, in tab order; the disabled "&Welt" is not among them
                         "(no control has that mnemonic; the letters here: a, e, x, p, m, b, ö, n, o, c)",
                         "not a dialog input"};
  for (const char* note : notes) EXPECT_NE(transcript.find(note), std::string::npos) << note << "\n" << transcript;
}

TEST_F(DialogRuntime, KeysMoveFocusWithinGroupsAndLists) {
  struct Case {
    const char* name;
    const char* script;
    INT_PTR code;
    const char* log;
  };
  // Focus starts on the checked radio button; Tab order is template order, one stop per group.
  const Case cases[] = {
      {"down moves within the radio group", "{down}\n{enter}\n", IDOK, "click 1009 | ok kind=1 checked=0"},
      {"up wraps to the last radio", "{up}\n{enter}\n", IDOK, "ok kind=2 checked=0"},
      {"tab leaves the group, space toggles", "{tab}\n{space}\n{enter}\n", IDOK, "ok kind=0 checked=1"},
      {"Enter on a focused button presses it", "{tab}\n{tab}\n{enter}\n", kReopen, "pick, window kept"},
      {"a group box's mnemonic focuses the control after it", "{tab}\n{tab}\na\n{down}\n{enter}\n", IDOK,
       "click 1009 | ok kind=1 checked=0"},
      {"tab skips the disabled button; arrows select without notifying, Space clicks the row",
       "{tab}\n{tab}\n{tab}\n{tab}\n{tab}\n{down}\n{down}\n{space}\nclick 1002\n{esc}\n", IDCANCEL,
       "notify 1005 click [1] | click 1002 | cancel"},
      {"Enter in a list double-clicks its selected row, as at a terminal",
       "{tab}\n{tab}\n{tab}\n{tab}\n{tab}\n{down}\n{enter}\n{esc}\n", IDCANCEL,
       "notify 1005 click [0] | notify 1005 dblclick [0] | cancel"},
      {"Enter in a list with nothing selected presses the default button",
       "{tab}\n{tab}\n{tab}\n{tab}\n{tab}\n{enter}\n", IDOK, "ok kind=0 checked=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDialog dialog;
    EXPECT_EQ(show(dialog, c.script), c.code) << transcript;
    EXPECT_EQ(joined(dialog.log), c.log) << transcript;
  }
}

TEST_F(DialogRuntime, KeyboardSelectionInAListIsVisibleAndReadable) {
  TestDialog dialog;
  std::string selected;
  dialog.onNested = [&](TestDialog& d) { selected = d.selection(kList); };
  // Tab to the list view, two rows down, then the nested button reads the selection.
  show(dialog, "{tab}\n{tab}\n{tab}\n{tab}\n{tab}\n{down}\n{down}\nclick 1012\n{esc}\n");
  EXPECT_EQ(selected, "[1]") << transcript;
  EXPECT_NE(transcript.find("#1005 list, 3 rows, selected 1 focused"), std::string::npos) << transcript;
}

TEST_F(DialogRuntime, EnterWithoutButtonsRunsOnOKAndNoSelListSelectsNothing) {
  TestDialog dialog(kNoButtons);
  dialog.onInit = [](TestDialog& d) {
    CListBox lines;
    lines.m_hWnd = d.GetDlgItem(1026);
    lines.AddString("erste");
    lines.AddString("zweite");
  };
  EXPECT_EQ(show(dialog, "click 1026 1\nclick 1002\n{enter}\n"), IDOK) << transcript;
  EXPECT_EQ(joined(dialog.log), "click 1002 | ok kind=0 checked=0");
  EXPECT_NE(transcript.find("#1026 list box, 2 lines\n"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("selected"), std::string::npos) << transcript;
  // The long text is wrapped into its rectangle, the line break kept.
  EXPECT_NE(transcript.find("Klicken Sie"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("Dort gibt es"), std::string::npos) << transcript;
}

TEST_F(DialogRuntime, DisabledDefaultButtonIgnoresEnter) {
  TestDialog dialog;
  dialog.onInit = [](TestDialog& d) { EnableWindow(d.GetDlgItem(IDOK), FALSE); };
  EXPECT_EQ(show(dialog, "{enter}\nclick 1\n{esc}\n"), IDCANCEL);
  EXPECT_EQ(joined(dialog.log), "cancel");
  EXPECT_NE(transcript.find("(the default button \"&OK\" is disabled)"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("#1 button \"&OK\" default disabled"), std::string::npos) << transcript;
}

TEST_F(DialogRuntime, TheSameObjectShowsAgainInANewWindowWithItsChoices) {
  TestDialog dialog;
  // First showing: choose XY and the check box, then pick: the choices are read, code 30583.
  EXPECT_EQ(show(dialog, "x\nm\nb\n"), kReopen);
  EXPECT_EQ(dialog.kind, 1);
  EXPECT_EQ(dialog.checked, 1);
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  // Second showing starts from the members, in a window of its own, with the focus on the
  // button that ended the first.
  EXPECT_EQ(show(dialog, "click 1\n"), IDOK);
  EXPECT_NE(transcript.find("(o) &XY"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("[x] Ziel"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("#1011 button \"&Bild\" focused"), std::string::npos) << transcript;
  ASSERT_EQ(dialog.windowsSeen.size(), 2u);
  EXPECT_NE(dialog.windowsSeen[0], dialog.windowsSeen[1]);
  // A handle kept from an earlier showing names nothing any more.
  const HWND stale = dialog.windowsSeen[0];
  EXPECT_EQ(IsWindowEnabled(stale), FALSE);
  EXPECT_EQ(SetWindowTextA(stale, "x"), FALSE);
  EXPECT_EQ(SendMessageA(stale, LVM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_EQ(dialog.UpdateData(TRUE), FALSE);
  EXPECT_EQ(dialog.GetDlgItem(kList), nullptr);
}

TEST_F(DialogRuntime, NestedRunsReadTheNextLines) {
  TestDialog outer;
  TestDialog inner;
  std::string pickedLine;
  INT_PTR innerCode = 0;
  outer.onNested = [&](TestDialog&) {
    // Like a handler that runs a command with a pick and a dialog of its own.
    pickedLine = cadhost::readLine("Select object: ").text;
    innerCode = inner.DoModal();
  };
  EXPECT_EQ(show(outer, "n\n#2A\np\n{enter}\nclick 1019\n{enter}\n"), IDOK) << transcript;
  EXPECT_EQ(pickedLine, "#2A");
  EXPECT_EQ(innerCode, IDOK);
  EXPECT_EQ(inner.kind, 2);
  EXPECT_EQ(outer.kind, 0);
  EXPECT_EQ(outer.checked, 1);
  // The outer dialog is drawn again when the inner one has ended.
  const auto select = transcript.find("Select object: #2A");
  ASSERT_NE(select, std::string::npos) << transcript;
  EXPECT_NE(transcript.find("+- Test -", select), std::string::npos);
}

TEST_F(DialogRuntime, EndDialogHidesAtOnceAndEndsAfterTheHandler) {
  TestDialog outer;
  TestDialog inner(kNoButtons);
  outer.onNested = [&](TestDialog& d) {
    d.EndDialog(IDOK);
    const auto* window = cadhost::dialogs::resolveHandle(d.m_hWnd).window;
    d.log.push_back(std::string("hidden ") + (window && !window->visible ? "yes" : "no"));
    d.log.push_back(std::string("list ") + (d.GetDlgItem(kList) ? "kept" : "gone"));
    d.log.push_back("inner " + std::to_string(inner.DoModal()));
  };
  EXPECT_EQ(show(outer, "n\n{esc}\nnot read\n"), IDOK) << transcript;
  EXPECT_EQ(joined(outer.log), "hidden yes | list kept | inner 2");
  // Drawn at its showing and never again once it was ended; the next line is left unread.
  std::size_t drawings = 0;
  for (auto at = transcript.find("+- Test -"); at != std::string::npos; at = transcript.find("+- Test -", at + 1))
    ++drawings;
  EXPECT_EQ(drawings, 1u) << transcript;
  EXPECT_EQ(transcript.find("not read"), std::string::npos);
}

} // namespace
