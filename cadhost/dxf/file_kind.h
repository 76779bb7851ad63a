// What a file that is to be opened as a drawing holds, from its first bytes.
#pragma once

#include <string>
#include <string_view>

namespace cadhost {

enum class FileKind { textDxf, binaryDxf, other };

struct FileGuess {
  FileKind kind = FileKind::textDxf;
  std::string what; // for other: what the file is ("a DWG drawing (AC1032)", "a PDF document", ...)
};

FileGuess guessFileKind(std::string_view head);

} // namespace cadhost
