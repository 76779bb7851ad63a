// The shell's fallback to the text help needs the running session; these tests run none, so a
// compiled help file that cannot be opened is only reported.
#include "cadhost/help/text_help.h"

namespace cadhost::help {
bool isCompiledHelp(std::string_view) { return false; }
bool showTextHelpFor(const std::string&) { return false; }
} // namespace cadhost::help
