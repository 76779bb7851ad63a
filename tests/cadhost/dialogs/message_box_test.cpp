// Message boxes: what they show and how a line answers them.
#include "tests/cadhost/dialogs/test_dialogs.h"

#include "host/latin1.h"

#include <gtest/gtest.h>

namespace {

using dialogtest::transcriptOf;

// Runs message boxes on scripted answers through transcriptOf, checking the returned button in the
// first test and the displayed text in the other two. The answers accepted depend on the button
// set, and a refused answer leads to another question until one fits or the input ends.
TEST(MessageBox, AnswersGiveTheButtons) {
  struct Case {
    const char* name;
    UINT type;
    const char* answers;
    int result;
  };
  // Running out of input is not the same as Enter: a Yes/No box gives IDNO then, although Enter
  // gives IDYES. ^C is Cancel only where there is such a button; in the Yes/No case it is refused
  // like "vielleicht", and "nein" decides.
  const Case cases[] = {
      {"OK takes Enter", MB_OK, "\n", IDOK},
      {"OK takes any answer", MB_OK | MB_ICONSTOP, "whatever\n", IDOK},
      {"OK at the end of input", MB_OK, "", IDOK},
      {"yes in German", MB_YESNO, "j\n", IDYES},
      {"yes in English", MB_YESNO, "Y\n", IDYES},
      {"no", MB_YESNO, "n\n", IDNO},
      {"Enter is the default button", MB_YESNO, "\n", IDYES},
      {"second button as default", MB_YESNO | 0x100, "\n", IDNO},
      {"a wrong answer is asked again", MB_YESNO, "vielleicht\n^C\nnein\n", IDNO},
      {"no answer left is No", MB_YESNO, "", IDNO},
      {"OK of OK/Cancel", MB_OKCANCEL, "o\n", IDOK},
      {"^C is Cancel", MB_OKCANCEL, "^C\n", IDCANCEL},
      {"cancel typed", MB_OKCANCEL, "cancel\n", IDCANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Zero is no button's id, so a result that was never set cannot pass.
    int result = 0;
    transcriptOf(c.answers, [&] { result = MessageBoxA(nullptr, "Text", "Titel", c.type); });
    EXPECT_EQ(result, c.result);
  }
}

TEST(MessageBox, AWrongAnswerSaysWhichAnswersThereAre) {
  struct Case {
    UINT type;
    const char* said;
  };
  const Case cases[] = {
      {MB_YESNO, "That is none of the buttons. Answer y or j (yes), n (no) or Enter.\n"},
      {MB_OKCANCEL, "That is none of the buttons. Answer o (OK), c (Cancel) or Enter.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    // The first line draws the hint; the empty second line then ends the box with its default
    // button.
    const std::string shown = transcriptOf("vielleicht\n\n", [&] { MessageBoxA(nullptr, "Text", "Titel", c.type); });
    EXPECT_NE(shown.find(c.said), std::string::npos) << shown;
  }
}

TEST(MessageBox, ShowsTitleIconTextAndButtons) {
  constexpr auto text = latin1("Übertragung fehlgeschlagen\nzweite Zeile");
  const std::string shown = transcriptOf("\n", [&] { MessageBoxA(nullptr, text, "Tarvelin", MB_OK | MB_ICONSTOP); });
  EXPECT_NE(shown.find("+- Tarvelin -"), std::string::npos) << shown;
  // The icon stands before the first line only, and the line break in the text starts a new framed
  // row.
  EXPECT_NE(shown.find("| (stop) Übertragung fehlgeschlagen\n| zweite Zeile\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("[[OK]]"), std::string::npos) << shown;

  const std::string question = transcriptOf("j\n", [&] { AfxMessageBox("Ersetzen?", MB_YESNO | MB_ICONQUESTION); });
  EXPECT_NE(question.find("+- cadhost -"), std::string::npos) << question;
  EXPECT_NE(question.find("(?) Ersetzen?"), std::string::npos) << question;
  // Double brackets mark the default button, single ones the other.
  EXPECT_NE(question.find("[[Yes]]  [ No ]"), std::string::npos) << question;
  EXPECT_NE(question.find("]: j\n"), std::string::npos) << question; // the answer echoed after the prompt
}

} // namespace
