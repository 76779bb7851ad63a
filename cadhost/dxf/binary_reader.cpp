/*
 * Turns the bytes after the sentinel into tags, one for each successful next(). A call reads the
 * group code, lets valueTypeOf choose how the value is laid out, and makes the tag from text that
 * lies in the file itself for texts, in storage for numbers and chunks. Fixed-size reads go
 * through take(), which checks the bounds and moves position_; texts move it past their NUL. A
 * false next() with an empty error() is the plain end of the file, with a filled one a failure.
 */
#include "cadhost/dxf/binary_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "cadhost/dxf/group_codes.h"

namespace cadhost {

namespace {

constexpr int kMaxGroupCode = 1071;

// Builds the value from the last byte down, so the result does not depend on the host's byte
// order: 2F 04 gives 0x042F, 1071. Signed types get their sign from the cast (FF FF as int16 is
// -1); a double has its bits copied, since a cast would convert the integer's value.
template <typename T> T little(const char* at) {
  std::array<unsigned char, sizeof(T)> bytes;
  std::memcpy(bytes.data(), at, sizeof(T));
  std::uint64_t value = 0;
  for (std::size_t i = sizeof(T); i-- > 0;) value = (value << 8) | bytes[i];
  if constexpr (sizeof(T) == 8 && std::is_floating_point_v<T>) {
    T out;
    std::memcpy(&out, &value, sizeof out);
    return out;
  } else {
    return static_cast<T>(value);
  }
}

} // namespace

BinaryTagReader::BinaryTagReader(std::string_view file, TextStore& storage, std::deque<TagSpill>& spills)
    : file_(file), storage_(storage), spills_(spills) {
  // The first tag is 0 SECTION: a zero byte followed by the text means one-byte codes.
  oneByteCodes_ = file.size() > position_ + 1 && file[position_] == 0 && file[position_ + 1] != 0;
}

bool BinaryTagReader::take(std::size_t bytes, const char*& at) {
  // Compared as a difference so that no sum can overflow. It needs position_ <= size, which next()
  // checks before its first take and which each take keeps.
  if (file_.size() - position_ < bytes) return false;
  at = file_.data() + position_;
  position_ += bytes;
  return true;
}

char* BinaryTagReader::room(std::size_t bytes) {
  // A NUL after every value ends it for its tag.
  char* at = storage_.room(bytes + 1);
  at[bytes] = '\0';
  return at;
}

bool BinaryTagReader::next(Tag& tag) {
  error_.clear();
  tagStart_ = position_;
  if (position_ >= file_.size()) return false;
  const char* at = nullptr;
  int code = 0;
  if (oneByteCodes_) {
    take(1, at);
    code = static_cast<unsigned char>(*at);
    if (code == 255) {
      if (!take(2, at)) {
        error_ = "the file ends inside a group code";
        return false;
      }
      code = little<std::uint16_t>(at);
    }
  } else {
    if (!take(2, at)) {
      error_ = "the file ends inside a group code";
      return false;
    }
    code = little<std::uint16_t>(at);
  }
  if (code > kMaxGroupCode) {
    error_ = "no such group code: " + std::to_string(code);
    return false;
  }
  const auto ends = [&] {
    error_ = "the file ends inside a tag: group code " + std::to_string(code) + " has no value";
    return false;
  };
  // A code in range that valueTypeOf does not know is read as a text, up to its NUL.
  const ValueType type = valueTypeOf(code).value_or(ValueType::text);
  std::string_view value;
  char text[32];
  std::size_t length = 0;
  switch (type) {
  case ValueType::text:
  case ValueType::handleRef: {
    const char* start = file_.data() + position_;
    const void* nul = std::memchr(start, 0, file_.size() - position_);
    if (nul == nullptr) return ends();
    value = std::string_view(start, static_cast<std::size_t>(static_cast<const char*>(nul) - start));
    position_ += value.size() + 1;
    break;
  }
  case ValueType::real: {
    if (!take(8, at)) return ends();
    const double real = little<double>(at);
    if (!std::isfinite(real)) {
      error_ = "value of group code " + std::to_string(code) + " is not a finite number";
      return false;
    }
    // The shortest text that reads back as the same double has at most 24 characters, so the
    // buffer has room for the ".0" below.
    length = static_cast<std::size_t>(std::to_chars(text, text + sizeof text, real).ptr - text);
    // "1" reads back as the same double, but an ASCII writer would say "1.0".
    if (std::string_view(text, length).find_first_of(".en") == std::string_view::npos) {
      text[length++] = '.';
      text[length++] = '0';
    }
    break;
  }
  case ValueType::int16:
  case ValueType::int32:
  case ValueType::int64:
  case ValueType::boolean: {
    const std::size_t width = type == ValueType::int16 ? 2 : type == ValueType::int32 ? 4 : type == ValueType::int64 ? 8 : 1;
    if (!take(width, at)) return ends();
    std::int64_t number = 0;
    if (width == 1) number = static_cast<unsigned char>(*at);
    else if (width == 2) number = little<std::int16_t>(at);
    else if (width == 4) number = little<std::int32_t>(at);
    else number = little<std::int64_t>(at);
    length = static_cast<std::size_t>(std::to_chars(text, text + sizeof text, number).ptr - text);
    break;
  }
  case ValueType::binary: {
    if (!take(1, at)) return ends();
    const std::size_t bytes = static_cast<unsigned char>(*at);
    if (!take(bytes, at)) return ends();
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The length byte allows 255 bytes, so 510 digits at most; 1F A0 becomes "1FA0".
    char* out = room(bytes * 2);
    for (std::size_t i = 0; i < bytes; ++i) {
      const auto byte = static_cast<unsigned char>(at[i]);
      out[2 * i] = kHex[byte >> 4];
      out[2 * i + 1] = kHex[byte & 0xF];
    }
    value = std::string_view(out, bytes * 2);
    break;
  }
  }
  // Only the number cases set length. Their text is in a local buffer and must move to storage
  // before a tag can point at it.
  if (length > 0) {
    char* out = room(length);
    std::memcpy(out, text, length);
    value = std::string_view(out, length);
  }
  // Numbers and chunks are stored with a NUL after them, texts of the file have theirs: a tag
  // finds the end of its value, unless the value holds a line end itself.
  if (Tag::fitsInPlace(value)) {
    tag = Tag::inPlace(code, value.data(), Tag::kCodeByNumber);
  } else {
    // A deque keeps its elements where they are when it grows at the end, so the tags' pointers to
    // earlier spills stay valid.
    spills_.push_back({value.data(), static_cast<std::uint32_t>(value.size()), 0});
    tag = Tag::spilledTo(code, &spills_.back(), Tag::kCodeByNumber);
  }
  return true;
}

} // namespace cadhost
