// Reads the tags of an ASCII DXF text one by one, checking each group code and value type, with
// the line number of every tag for messages. Knows nothing of sections or objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "cadhost/dxf/tag.h"
#include "cadhost/dxf/group_codes.h"

namespace cadhost {

class TagReader {
public:
  // The text must outlive the reader and the tags it gives; so must spills, where the tags that
  // cannot be held in place keep their value's place.
  TagReader(std::string_view text, std::deque<TagSpill>& spills);

  // Goes on from position, a tag's first byte on the given line: a part of a text read side by
  // side with the parts before it. The text then ends where the part ends.
  void resumeAt(std::size_t position, std::uint64_t line) {
    position_ = position;
    nextLine_ = line;
  }

  // The next tag. False at the end of the text (error() empty) or on a malformed tag (error()
  // says what was wrong, line() where).
  bool next(Tag& tag);

  std::uint64_t line() const { return line_; } // line of the group code of the last tag
  const std::string& error() const { return error_; }
  std::size_t offset() const { return position_; } // first byte not yet read
  bool crLf() const { return crLf_; }               // the first line ended with CR LF
  // Every line ends with a CR alone (old Macintosh writers); the tags then carry no CR LF flags.
  bool crOnly() const { return separator_ == '\r'; }
  // Where a hard pointer (340-349) holds a name instead of a handle, as some writers put a style's
  // name there: the first such line, 0 if none. The value is kept as text.
  std::uint64_t nameAsHandleLine() const { return nameAsHandleLine_; }

private:
  bool readLine(std::string_view& line, bool& crLf, bool& lineEnd);

  std::string_view text_;
  const ValueType* types_; // by group code
  std::size_t position_ = 0;
  std::uint64_t nextLine_ = 1;
  std::uint64_t line_ = 0;
  std::uint64_t nameAsHandleLine_ = 0;
  bool crLf_ = false;
  char separator_ = '\n';
  std::deque<TagSpill>& spills_;
  std::string error_;
};

// A text from the file as the screen shows it: control characters and DEL written as \xNN so
// that nothing from the file can drive the terminal.
std::string withControlsEscaped(std::string_view text);

// A piece of a file's text for a message: at most 40 bytes of it, escaped, in double quotes.
std::string quotedForMessage(std::string_view text);

} // namespace cadhost
