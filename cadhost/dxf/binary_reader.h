// Reads the tags of a binary DXF file: after the sentinel, each tag is its group code (one byte in
// R12 files, 255 then two bytes for codes above 254; two bytes little-endian from R13 on) and a
// value typed by its code. Values become the text an ASCII file would hold, so that the database
// sees one kind of tag; texts point into the file, numbers into storage of the database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "cadhost/dxf/tag.h"
#include "cadhost/dxf/text_store.h"

namespace cadhost {

inline constexpr std::string_view kBinaryDxfSentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

class BinaryTagReader {
public:
  // file is the whole file, its sentinel first; it, storage and spills must outlive the tags given.
  BinaryTagReader(std::string_view file, TextStore& storage, std::deque<TagSpill>& spills);

  bool next(Tag& tag);

  std::uint64_t line() const { return tagStart_; } // where the last tag starts: a byte offset
  const std::string& error() const { return error_; }
  std::size_t offset() const { return position_; }
  bool oneByteCodes() const { return oneByteCodes_; }
  // The same queries as the text reader's; binary files have no line ends and no names in handles.
  bool crLf() const { return false; }
  bool crOnly() const { return false; }
  std::uint64_t nameAsHandleLine() const { return 0; }

private:
  bool take(std::size_t bytes, const char*& at);
  char* room(std::size_t bytes);

  std::string_view file_;
  TextStore& storage_;
  std::deque<TagSpill>& spills_;
  std::size_t position_ = kBinaryDxfSentinel.size();
  std::size_t tagStart_ = position_;
  bool oneByteCodes_ = false;
  std::string error_;
};

} // namespace cadhost
