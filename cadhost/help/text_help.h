// The help viewer for compiled help that no desktop can show: the text help beside it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cadhost::help {

// True for a compiled help file (".chm", in any case).
bool isCompiledHelp(std::string_view path);

// The text help that belongs to a compiled help file: the ".hlp" file of the same base name
// (compared without case) in its folder, or nullopt.
std::optional<std::filesystem::path> textHelpBeside(const std::filesystem::path& compiledHelp);

// Shows the text help beside compiledHelp in the help viewer, at the topic of the command that
// is running (the dialog's command), else at its first topic; says so when there is none and
// returns false.
bool showTextHelpFor(const std::string& compiledHelp);

} // namespace cadhost::help
