// A tag of a DXF file as a drawing stores it: its group code and value, in 8 bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cadhost/dxf/group_codes.h"

namespace cadhost {

// Where a tag's value and code text lie when the short form of Tag cannot say it.
struct TagSpill {
  const char* valueData = nullptr;
  std::uint32_t valueSize = 0;
  std::uint8_t codeSize = 0; // the code's text ends one line end before the value
};

// One tag as stored: group code and value text in the file's encoding, both as they were read
// (the code with its blanks), without the line end. The texts point into the file buffer or into
// the database's own storage; they live as long as the database. The code's text is the line
// just before the value (as in the file), or for a binary file's tag and a tag written anew the
// usual text of the code.
//
// codeText() reads back into the buffer the value lies in: the bytes before a value (spilled or
// not) are its code's line and that line's end, so the buffer must stay whole and unchanged while
// a tag of it lives. A tag whose value was written anew, with no code line before it, must carry
// kCodeByNumber.
//
// A drawing holds one tag per pair of lines of its file, so a tag takes 8 bytes: the address of
// its value and the code, nothing more. The value ends before the first LF, CR or NUL byte after
// it; a code's text is found by stepping back from the line end before the value over blanks and
// digits. A tag these rules do not fit (a value that holds a CR or a NUL, a code line with other
// characters, the first line of a file) is spilled: its address is that of its TagSpill.
struct Tag {
  std::uint64_t at : 47 = 0; // user-space addresses have 47 bits
  unsigned code : 11 = 0;    // 0 to 1071
  unsigned lineEnds : 4 = 0; // kCodeCrLf | kValueCrLf | kValueNoLineEnd | kCodeByNumber, as read
  unsigned spilled : 1 = 0;
  unsigned unused : 1 = 0;

  static constexpr std::uint8_t kCodeCrLf = 1;
  static constexpr std::uint8_t kValueCrLf = 2;
  static constexpr std::uint8_t kValueNoLineEnd = 4; // the last line of a file without a final line end
  static constexpr std::uint8_t kCodeByNumber = 8;   // the code's text is its usual one, not stored
  static constexpr int kMaxCode = 2047;

  // A tag in the short form: its value ends at a line end or NUL byte, and unless kCodeByNumber
  // its code's text stands before it as described above.
  static Tag inPlace(int code, const char* value, unsigned lineEnds) {
    Tag tag;
    tag.at = address(value);
    tag.code = static_cast<unsigned>(code) & kMaxCode;
    tag.lineEnds = lineEnds & 15u;
    return tag;
  }
  // A tag whose value and code text lie where spill (which must outlive it) says.
  static Tag spilledTo(int code, const TagSpill* spill, unsigned lineEnds) {
    Tag tag = inPlace(code, reinterpret_cast<const char*>(spill), lineEnds);
    tag.spilled = 1;
    return tag;
  }
  // Whether a value can be held in place: nothing in it ends it early.
  static bool fitsInPlace(std::string_view value) {
    return value.find_first_of(std::string_view("\n\r\0", 3)) == std::string_view::npos;
  }
  static bool endsValue(char c) {
    return static_cast<unsigned char>(c) <= '\r' && (c == '\n' || c == '\r' || c == '\0');
  }

  std::string_view value() const {
    if (spilled) {
      const TagSpill& s = spill();
      return {s.valueData, s.valueSize};
    }
    if (at == 0) return {}; // a tag not given a value yet
    const char* start = pointer();
    const char* end = start;
    while (!endsValue(*end)) ++end;
    return {start, static_cast<std::size_t>(end - start)};
  }
  std::string_view codeText() const {
    if ((lineEnds & kCodeByNumber) || at == 0) return groupCodeText(static_cast<int>(code));
    const std::size_t lineEnd = (lineEnds & kCodeCrLf) ? 2 : 1;
    if (spilled) {
      const TagSpill& s = spill();
      return {s.valueData - s.codeSize - lineEnd, s.codeSize};
    }
    const char* end = pointer() - lineEnd;
    const char* start = end;
    while (start[-1] == ' ' || static_cast<unsigned>(start[-1] - '0') < 10) --start;
    return {start, static_cast<std::size_t>(end - start)};
  }
  // The same tag: the same code, line ends and value where it lies.
  bool sameAs(const Tag& other) const {
    return at == other.at && code == other.code && lineEnds == other.lineEnds && spilled == other.spilled;
  }

private:
  static std::uint64_t address(const void* p) {
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
    // Linux gives user space addresses below 2^47 unless a program asks for more.
    if ((bits >> 47) != 0) std::abort();
    return bits;
  }
  const char* pointer() const { return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(at)); }
  const TagSpill& spill() const { return *reinterpret_cast<const TagSpill*>(static_cast<std::uintptr_t>(at)); }
};
static_assert(sizeof(Tag) == 8);

} // namespace cadhost
