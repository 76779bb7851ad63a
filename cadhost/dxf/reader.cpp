#include "cadhost/dxf/reader.h"

#include <cstring>

#include "cadhost/dxf/group_codes.h"
#include "cadhost/dxf/numbers.h"

namespace cadhost {

namespace {

constexpr std::size_t kMaxLine = 16u << 20; // longer lines are not DXF
constexpr int kMaxGroupCode = 1071;

// A real written the plain way ("-12.5", "3", "0.125"): finite without parsing it. Anything else
// goes to the full parser.
bool plainReal(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
  const std::size_t digitsFrom = i;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
  bool digits = i > digitsFrom;
  if (i < n && text[i] == '.') {
    const std::size_t fraction = ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
    digits = digits || i > fraction;
  }
  // A double reaches about 1.8e308, so fewer than 300 characters without an exponent cannot
  // overflow. "5." and ".5" pass, a lone "." does not.
  return digits && i == n && n < 300;
}

const char* typeWord(ValueType type) {
  switch (type) {
  case ValueType::real: return "a number";
  case ValueType::int16:
  case ValueType::int32:
  case ValueType::int64:
  case ValueType::boolean: return "an integer";
  case ValueType::handleRef: return "a handle";
  case ValueType::binary: return "hexadecimal data";
  case ValueType::text: break;
  }
  return "text";
}

// An integer as most writers put it: blanks, maybe a minus, up to 18 digits. False where the
// text has another shape, which the full parser then judges.
bool plainInteger(std::string_view text, std::int64_t& value) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  const bool negative = i < n && text[i] == '-';
  if (negative) ++i;
  const std::size_t from = i;
  std::int64_t v = 0;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Eighteen nines still fit 64 bits, whereas 19 digits may not: the largest value is
    // 9223372036854775807. Leading zeros count too.
    if (i - from == 18) return false; // more digits than fit for sure: the full parser judges
    v = v * 10 + (text[i] - '0');
  }
  if (i != n || i == from) return false;
  value = negative ? -v : v;
  return true;
}

// The int16 and int32 limits take both the signed and the unsigned reading: 65535 and -1 pass as
// int16, 65536 does not. A boolean may be any signed 16-bit number, and int64 is bounded by the
// parsing alone.
bool integerFits(ValueType type, std::string_view value) {
  std::int64_t v = 0;
  if (!plainInteger(value, v)) {
    const auto parsed = parseInteger(value);
    if (!parsed) return false;
    v = *parsed;
  }
  switch (type) {
  case ValueType::int16: return v >= -32768 && v <= 65535; // some writers put flags in unsigned 16 bits
  case ValueType::boolean: return v >= -32768 && v <= 32767;
  case ValueType::int32: return v >= -2147483648LL && v <= 4294967295LL;
  default: return true;
  }
}

bool plainHandle(std::string_view text) {
  if (text.empty() || text.size() > 16) return false;
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool valueFits(ValueType type, std::string_view value) {
  switch (type) {
  case ValueType::text: return true;
  case ValueType::real: return plainReal(value) || parseReal(value).has_value();
  case ValueType::int16:
  case ValueType::boolean:
  case ValueType::int32:
  case ValueType::int64: return integerFits(type, value);
  case ValueType::handleRef:
    // A blank handle counts as valid. The cheap check goes first, and only a value it refuses is
    // trimmed and parsed.
    return plainHandle(value) || trimBlanks(value).empty() || parseHandle(value).has_value();
  case ValueType::binary:
    for (const char c : trimBlanks(value))
      if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
    return true;
  }
  return false;
}

bool isHexDigit(char c) {
  return static_cast<unsigned>(c - '0') < 10 || static_cast<unsigned>((c | 0x20) - 'a') < 6;
}

// Finds the end of a value and checks its type in the same pass, for the shapes nearly every
// writer uses: a plain real ("-12.5"), a plain integer, a handle of hexadecimal digits, or any
// text. The first byte that ends the value, or null where the value has another shape (or is
// out of range), which the general check then judges.
const char* plainValueEnd(ValueType type, const char* p, const char* end) {
  const char* const from = p;
  switch (type) {
  case ValueType::text:
    while (p < end && !Tag::endsValue(*p)) ++p;
    return p;
  case ValueType::real: {
    if (p < end && (*p == '-' || *p == '+')) ++p;
    const char* const digits = p;
    while (p < end && static_cast<unsigned>(*p - '0') < 10) ++p;
    bool any = p != digits;
    if (p < end && *p == '.') {
      const char* const fraction = ++p;
      while (p < end && static_cast<unsigned>(*p - '0') < 10) ++p;
      any = any || p != fraction;
    }
    return any && p - from < 300 && (p == end || Tag::endsValue(*p)) ? p : nullptr;
  }
  case ValueType::int16:
  case ValueType::boolean:
  case ValueType::int32:
  case ValueType::int64: {
    while (p < end && *p == ' ') ++p;
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    const char* const digits = p;
    std::int64_t v = 0;
    for (; p < end && static_cast<unsigned>(*p - '0') < 10; ++p) {
      if (p - digits == 18) return nullptr;
      v = v * 10 + (*p - '0');
    }
    if (p == digits || (p != end && !Tag::endsValue(*p))) return nullptr;
    if (negative) v = -v;
    switch (type) {
    case ValueType::int16: return v >= -32768 && v <= 65535 ? p : nullptr;
    case ValueType::boolean: return v >= -32768 && v <= 32767 ? p : nullptr;
    case ValueType::int32: return v >= -2147483648LL && v <= 4294967295LL ? p : nullptr;
    default: return p;
    }
  }
  case ValueType::handleRef:
    while (p < end && p - from <= 16 && isHexDigit(*p)) ++p;
    return p != from && p - from <= 16 && (p == end || Tag::endsValue(*p)) ? p : nullptr;
  case ValueType::binary: break;
  }
  return nullptr;
}

// Every code's type by index, with text for codes that no table names (they are kept as text).
struct TypeTable {
  ValueType types[kMaxGroupCode + 1];
  TypeTable() {
    for (int code = 0; code <= kMaxGroupCode; ++code) types[code] = valueTypeOf(code).value_or(ValueType::text);
  }
};

// Built on the first call and kept to the end of the program, so types_ in each reader can refer
// to it.
const TypeTable& typeTable() {
  static const TypeTable table;
  return table;
}

// A group code: digits with blanks around them, read without the general number parser, which
// takes the rest (signs, large numbers) for the messages.
std::optional<std::int64_t> parseCode(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  std::int64_t value = 0;
  std::size_t digits = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 6; ++i, ++digits)
    value = value * 10 + (line[i] - '0');
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  // Six digits or more, a sign or stray characters go on to parseInteger, so "-5" comes back as -5
  // and next can refuse it by its number.
  if (digits > 0 && digits < 6 && i == line.size()) return value;
  return parseInteger(line);
}

} // namespace

std::string withControlsEscaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

std::string quotedForMessage(std::string_view text) {
  constexpr std::size_t kShown = 40;
  // The cut comes before the escaping, so 40 counts bytes of the value and the quoted text can be
  // longer.
  return "\"" + withControlsEscaped(text.substr(0, kShown)) + (text.size() > kShown ? "...\"" : "\"");
}

TagReader::TagReader(std::string_view text, std::deque<TagSpill>& spills)
    : text_(text), types_(typeTable().types), spills_(spills) {
  const char* newline = static_cast<const char*>(std::memchr(text.data(), '\n', text.size()));
  crLf_ = newline != nullptr && newline > text.data() && newline[-1] == '\r';
  // A file whose first line ends with a CR alone has CR line ends throughout.
  const std::size_t before = newline ? static_cast<std::size_t>(newline - text.data()) : text.size();
  const char* cr = static_cast<const char*>(std::memchr(text.data(), '\r', before));
  if (cr != nullptr && cr + 1 != newline) separator_ = '\r';
}

// Takes the next line without its line end and moves position_ past it. A last line with no
// separator is still returned, with lineEnd false; the result is false only when nothing is left.
// For CR LF the CR is cut off the line and reported through crLf.
bool TagReader::readLine(std::string_view& line, bool& crLf, bool& lineEnd) {
  if (position_ >= text_.size()) return false;
  const char* start = text_.data() + position_;
  const std::size_t rest = text_.size() - position_;
  const char* newline = static_cast<const char*>(std::memchr(start, separator_, rest));
  std::size_t length = newline ? static_cast<std::size_t>(newline - start) : rest;
  position_ += newline ? length + 1 : length;
  lineEnd = newline != nullptr;
  crLf = lineEnd && separator_ == '\n' && length > 0 && start[length - 1] == '\r';
  if (crLf) --length;
  line = std::string_view(start, length);
  ++nextLine_;
  return true;
}

bool TagReader::next(Tag& tag) {
  if (!error_.empty()) error_.clear();
  // The common shape first: a code of up to four digits after blanks, ended by the line end, and
  // a value line whose type check passes. Anything else takes the general path below.
  const char* const end = text_.data() + text_.size();
  const char* p = text_.data() + position_;
  const char* const codeStart = p;
  while (p < end && *p == ' ') ++p;
  int number = 0;
  const char* const digits = p;
  while (p < end && p - digits < 4 && static_cast<unsigned>(*p - '0') < 10) number = number * 10 + (*p++ - '0');
  if (p != digits && p < end && number <= kMaxGroupCode && p - codeStart <= 255) {
    bool codeCrLf = false;
    if (*p == '\r' && separator_ == '\n' && p + 1 < end && p[1] == '\n') {
      codeCrLf = true;
      ++p;
    }
    // In place, the code's text is found again by stepping back from its line end, which needs
    // the end of the line before it; the first line of the text has none and takes the long way.
    if (*p == separator_ && codeStart != text_.data()) {
      const char* value = p + 1;
      const char* stop = plainValueEnd(types_[number], value, end);
      const bool checked = stop != nullptr;
      if (!checked)
        for (stop = value; stop < end && !Tag::endsValue(*stop);) ++stop;
      // The value must end at this line's end (CR LF, or the separator) for the tag to find its
      // end again; a CR inside the line or a NUL byte takes the long way.
      const char* newline = nullptr;
      bool valueCrLf = false;
      if (stop < end && *stop == separator_) {
        newline = stop;
      } else if (stop + 1 < end && *stop == '\r' && separator_ == '\n' && stop[1] == '\n') {
        newline = stop + 1;
        valueCrLf = true;
      }
      if (newline != nullptr) {
        const std::string_view valueText(value, static_cast<std::size_t>(stop - value));
        if (valueText.size() <= kMaxLine && (checked || valueFits(types_[number], valueText))) {
          line_ = nextLine_;
          nextLine_ += 2;
          position_ = static_cast<std::size_t>(newline + 1 - text_.data());
          tag = Tag::inPlace(number, value, (codeCrLf ? Tag::kCodeCrLf : 0u) | (valueCrLf ? Tag::kValueCrLf : 0u));
          return true;
        }
      }
    }
  }
  std::string_view codeLine;
  bool codeCrLf = false;
  bool codeEnd = false;
  line_ = nextLine_;
  if (!readLine(codeLine, codeCrLf, codeEnd)) return false;
  if (codeLine.size() > 255) {
    error_ = "group code line is too long";
    return false;
  }
  const auto code = parseCode(codeLine);
  if (!code) {
    error_ = "group code is not a number: " + quotedForMessage(codeLine);
    return false;
  }
  if (*code < 0 || *code > kMaxGroupCode) {
    error_ = "no such group code: " + std::to_string(*code);
    return false;
  }
  std::string_view value;
  bool valueCrLf = false;
  bool valueEnd = false;
  if (!codeEnd || !readLine(value, valueCrLf, valueEnd)) {
    error_ = "the file ends inside a tag: group code " + std::to_string(*code) + " has no value";
    return false;
  }
  if (value.size() > kMaxLine) {
    error_ = "value of group code " + std::to_string(*code) + " is too long";
    return false;
  }
  const ValueType type = types_[*code];
  if (!valueFits(type, value)) {
    if (*code >= 340 && *code <= 349 && !trimBlanks(value).empty()) {
      if (nameAsHandleLine_ == 0) nameAsHandleLine_ = line_;
    } else {
      line_ += 1;
      error_ = "value of group code " + std::to_string(*code) + " is not " + typeWord(type) + ": " +
               quotedForMessage(value);
      return false;
    }
  }
  spills_.push_back({value.data(), static_cast<std::uint32_t>(value.size()), static_cast<std::uint8_t>(codeLine.size())});
  tag = Tag::spilledTo(static_cast<int>(*code), &spills_.back(),
                       (codeCrLf ? Tag::kCodeCrLf : 0u) | (valueCrLf ? Tag::kValueCrLf : 0u) |
                           (valueEnd ? 0u : Tag::kValueNoLineEnd));
  return true;
}

} // namespace cadhost
