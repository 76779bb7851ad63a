// Message boxes: shown in the transcript with title, icon, text and buttons, answered by the
// next input line.
#pragma once

#include "platform/windows.h"

#include <string_view>

namespace cadhost::dialogs {

// Shows a box (texts Latin-1) and returns the button chosen: IDOK, IDCANCEL, IDYES or IDNO.
// MB_OK: any answer is OK. MB_OKCANCEL: Enter, "o" or "ok" is OK; "^C", "c" or "cancel"
// cancels. MB_YESNO: Enter is the default button (Yes); "y"/"j" (yes, ja) and "n" (no, nein).
// When input has ended the box takes its safe answer: Cancel, or No.
int showMessageBox(std::string_view latin1Text, std::string_view latin1Title, UINT type);
// The same with texts in UTF-8, for the host's own boxes that name a file: a file name outside
// Latin-1 is shown as the file system has it.
int showMessageBoxUtf8(std::string_view utf8Text, std::string_view utf8Title, UINT type);

} // namespace cadhost::dialogs
