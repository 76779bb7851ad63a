// Texts of list rows made to fit their room in a text drawing. Latin-1, one byte a cell.
#pragma once

#include <string>

namespace cadhost::dialogs {

// text as it fits into cells: whole when it fits; else a path (from the word with the first
// '/' or '\' to the end) loses its middle to "...", so that its file name stays; else whole words are dropped from the end and '~' marks the cut, so that no
// number is ever shown cut; a first word that does not fit is cut, or shown as '#'s if it is a
// number.
std::string fitText(const std::string& text, int cells);

} // namespace cadhost::dialogs
