/*
 * Shows Windows-style message boxes as console text and turns an input line into a button result
 * code. MessageBoxA and AfxMessageBox replace null texts and call showMessageBox, which converts
 * Latin-1 to UTF-8 for showMessageBoxUtf8. There the bits of type select a ButtonSet, an icon and
 * a default button, drawBox prints the box once, and a loop repeats the prompt until an answer, a
 * cancel or the end of input settles it.
 */
#include "cadhost/dialogs/message_box.h"

#include "cadhost/io/console.h"
#include "cadhost/io/failed_writes.h"

#include <algorithm>
#include <string>
#include <vector>

namespace cadhost::dialogs {
namespace {

// Each mask cuts one field out of type: MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124,
// giving 0x4 for the buttons, 0x20 for the icon and 0x100 for the default.
constexpr UINT kButtonMask = 0xF;
constexpr UINT kIconMask = 0xF0;
constexpr UINT kDefaultButtonMask = 0xF00;
constexpr UINT kSecondButtonDefault = 0x100; // MB_DEFBUTTON2
constexpr std::string_view kApplicationTitle = "cadhost";

// labels and results run in parallel by index, and the last result is the one taken when input
// ends, so the order matters. A '%' in prompt is replaced by the default button's label.
struct ButtonSet {
  UINT type;
  std::vector<std::string> labels;
  std::vector<int> results;
  std::string_view prompt;
  std::string_view answers; // said after an answer that is none of the buttons
};

const ButtonSet& buttonsFor(UINT type) {
  static const ButtonSet sets[] = {
      {MB_OK, {"OK"}, {IDOK}, "Press Enter for OK: ", "Enter"},
      {MB_OKCANCEL, {"OK", "Cancel"}, {IDOK, IDCANCEL}, "OK or Cancel? [o/c, Enter = %]: ",
       "o (OK), c (Cancel) or Enter"},
      {MB_YESNO, {"Yes", "No"}, {IDYES, IDNO}, "Yes or No? [y/n, j/n, Enter = %]: ",
       "y or j (yes), n (no) or Enter"},
  };
  for (const auto& set : sets)
    if (set.type == (type & kButtonMask)) return set;
  return sets[0]; // other button sets are not used: they show as OK
}

std::string iconName(UINT type) {
  switch (type & kIconMask) {
  case MB_ICONSTOP: return "(stop) ";
  case MB_ICONQUESTION: return "(?) ";
  case MB_ICONEXCLAMATION: return "(!) ";
  case MB_ICONINFORMATION: return "(i) ";
  default: return "";
  }
}

// Changes ASCII letters only, whatever the locale; other bytes pass through.
std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The result an answer stands for, or 0 if it names none of the buttons.
int resultOf(const ButtonSet& set, const std::string& answer, int defaultResult) {
  const std::string a = lower(answer);
  // Must precede the single-button test and the letter tests, since Enter means the default button
  // in every set.
  if (a.empty() || a == "{enter}") return defaultResult;
  const auto has = [&](int r) { return std::find(set.results.begin(), set.results.end(), r) != set.results.end(); };
  if (set.results.size() == 1) return defaultResult; // a box with one button takes any answer
  if (has(IDOK) && (a == "o" || a == "ok")) return IDOK;
  if (has(IDCANCEL) && (a == "c" || a == "cancel" || a == "{esc}")) return IDCANCEL;
  if (has(IDYES) && (a == "y" || a == "yes" || a == "j" || a == "ja")) return IDYES;
  if (has(IDNO) && (a == "n" || a == "no" || a == "nein")) return IDNO;
  return 0;
}

void drawBox(std::string_view text, std::string_view title, const std::string& icon,
             const ButtonSet& set, int defaultIndex) {
  std::vector<std::string> lines;
  const std::string body(text);
  std::size_t start = 0;
  // With <=, an empty text still yields one empty line, which lines.front() below relies on;
  // "A\nB" yields "A" and "B".
  while (start <= body.size()) {
    const std::size_t end = std::min(body.find('\n', start), body.size());
    lines.push_back(body.substr(start, end - start));
    start = end + 1;
  }
  if (!icon.empty()) lines.front() = icon + lines.front();
  std::string buttons;
  // Both bracket styles are equally wide, as in "[[Yes]]  [ No ]" with Yes as default.
  for (std::size_t i = 0; i < set.labels.size(); ++i)
    buttons += (i ? "  " : "") + std::string(static_cast<int>(i) == defaultIndex ? "[[" : "[ ") +
               set.labels[i] + (static_cast<int>(i) == defaultIndex ? "]]" : " ]");
  std::string out;
  if (outputMidLine()) out += "\n";
  out += "+- " + std::string(title) + " -\n";
  for (const auto& line : lines) out += "| " + line + "\n";
  out += "|   " + buttons + "\n+-\n";
  print(out);
}

} // namespace

int showMessageBox(std::string_view latin1Text, std::string_view latin1Title, UINT type) {
  return showMessageBoxUtf8(latin1ToUtf8(latin1Text), latin1ToUtf8(latin1Title), type);
}

int showMessageBoxUtf8(std::string_view utf8Text, std::string_view utf8Title, UINT type) {
  const ButtonSet& set = buttonsFor(type);
  // The second button is the default only if the set has one: MB_OK with MB_DEFBUTTON2 stays at
  // index 0.
  const int defaultIndex =
      (type & kDefaultButtonMask) == kSecondButtonDefault && set.results.size() > 1 ? 1 : 0;
  const int defaultResult = set.results[static_cast<std::size_t>(defaultIndex)];
  drawBox(utf8Text, utf8Title, iconName(type), set, defaultIndex);
  std::string prompt(set.prompt);
  if (const auto at = prompt.find('%'); at != std::string::npos)
    prompt.replace(at, 1, set.labels[static_cast<std::size_t>(defaultIndex)]);
  const int safeResult = set.results.back(); // OK, Cancel or No
  for (;;) {
    const ReadResult answer = readLine(prompt);
    // Asking again could get no answer once input has ended, so the loop must stop here.
    if (answer.status == ReadStatus::endOfInput) return safeResult;
    if (answer.status == ReadStatus::cancelled) {
      // Escape closes a box that has a Cancel button; OK alone takes it as OK; Yes/No keeps asking.
      if ((type & kButtonMask) == MB_YESNO) {
        print("Please answer y (yes) or n (no).\n");
        continue;
      }
      return safeResult;
    }
    // 0 can mean "no match" because the button codes are all nonzero.
    if (const int result = resultOf(set, answer.text, defaultResult)) return result;
    print("That is none of the buttons. Answer " + std::string(set.answers) + ".\n");
  }
}

} // namespace cadhost::dialogs

extern "C" int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  // Noted before the box is shown, because showing it waits for an answer.
  cadhost::noteModuleMessageBox(text ? text : "", type);
  return cadhost::dialogs::showMessageBox(text ? text : "", caption ? caption : "Error", type);
}

int AfxMessageBox(LPCSTR text, UINT type) {
  return cadhost::dialogs::showMessageBox(text ? text : "", cadhost::dialogs::kApplicationTitle, type);
}
