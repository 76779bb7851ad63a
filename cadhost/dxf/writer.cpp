/*
 * Turns tags back into the bytes of a DXF file, appended to the caller's string. appendTags picks
 * the path by format: text tags keep their line ends and are copied in runs where they lie side by
 * side in the file, CR-only tags are built line by line, and binary tags are encoded by the value
 * type of their group code. writeAll sends finished bytes to a descriptor. Tags point into the
 * buffer they were read from, so it must stay unchanged meanwhile.
 */
#include "cadhost/dxf/writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "cadhost/dxf/group_codes.h"
#include "cadhost/dxf/numbers.h"

namespace cadhost {

void appendTag(std::string& out, const Tag& tag) {
  out.append(tag.codeText());
  out.append((tag.lineEnds & Tag::kCodeCrLf) ? "\r\n" : "\n");
  out.append(tag.value());
  if ((tag.lineEnds & Tag::kValueNoLineEnd) == 0) out.append((tag.lineEnds & Tag::kValueCrLf) ? "\r\n" : "\n");
}

namespace {

// Lowest byte first, whatever the byte order of the machine: 0x1234 in 2 bytes gives 34 12.
void appendLittle(std::string& out, std::uint64_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i, value >>= 8) out += static_cast<char>(value & 0xFF);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// Code 255 needs the long form too, since a first byte of FF announces it: 1071 (0x042F) becomes
// FF 2F 04, while 254 is the single byte FE.
void appendBinaryCode(std::string& out, int code, bool oneByteCodes) {
  const auto number = static_cast<std::uint16_t>(code);
  if (!oneByteCodes) {
    appendLittle(out, number, 2);
  } else if (number < 255) {
    out += static_cast<char>(number);
  } else {
    out += '\xFF';
    appendLittle(out, number, 2);
  }
}

// The value text of a tag as binary DXF holds it: the reader's text of it reads back as these bytes.
void appendBinaryTag(std::string& out, const Tag& tag, bool oneByteCodes) {
  appendBinaryCode(out, tag.code, oneByteCodes);
  const std::string_view value = tag.value();
  switch (valueTypeOf(tag.code).value_or(ValueType::text)) {
  case ValueType::text:
  case ValueType::handleRef:
    out.append(value);
    out += '\0';
    break;
  case ValueType::real: {
    // Text that is no number becomes 0, so the field keeps its 8 bytes and the next tag starts
    // where a reader expects it.
    const double real = parseReal(value).value_or(0);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &real, sizeof bits);
    appendLittle(out, bits, 8);
    break;
  }
  case ValueType::int16: appendLittle(out, static_cast<std::uint64_t>(parseInteger(value).value_or(0)), 2); break;
  case ValueType::int32: appendLittle(out, static_cast<std::uint64_t>(parseInteger(value).value_or(0)), 4); break;
  case ValueType::int64: appendLittle(out, static_cast<std::uint64_t>(parseInteger(value).value_or(0)), 8); break;
  case ValueType::boolean: appendLittle(out, static_cast<std::uint64_t>(parseInteger(value).value_or(0)), 1); break;
  case ValueType::binary: {
    // A chunk holds at most 255 bytes: a longer value (given in memory, never read from a binary
    // file) goes out as several tags of the same code, as readers join them, 127 bytes each.
    const std::string_view hex = trimBlanks(value);
    const std::size_t bytes = hex.size() / 2;
    // 300 bytes go out as 127, 127 and 46; 200 bytes stay in one piece.
    const std::size_t piece = bytes <= 255 ? 255 : 127;
    std::size_t at = 0;
    // Runs once even for an empty value, which is written as a length byte of 0.
    do {
      if (at > 0) appendBinaryCode(out, tag.code, oneByteCodes);
      const std::size_t n = std::min(piece, bytes - at);
      out += static_cast<char>(n);
      for (std::size_t i = at; i < at + n; ++i)
        out += static_cast<char>(hexValue(hex[2 * i]) << 4 | hexValue(hex[2 * i + 1]));
      at += n;
    } while (at < bytes);
    break;
  }
  }
}

// Tags read from a text file lie one after the other in it, line ends between: as long as they
// do, the whole run is copied at once.
void appendTextRuns(std::string& out, std::span<const Tag> tags, std::string_view file) {
  const char* runStart = nullptr;
  const char* runEnd = nullptr;
  const char* const fileEnd = file.data() + file.size();
  for (const Tag& tag : tags) {
    const char* start = tag.codeText().data();
    const std::size_t lineEnd = (tag.lineEnds & Tag::kValueNoLineEnd) ? 0 : (tag.lineEnds & Tag::kValueCrLf) ? 2 : 1;
    const std::string_view value = tag.value();
    const char* end = value.data() + value.size() + lineEnd;
    const bool inFile = start >= file.data() && end <= fileEnd;
    // With "  0", "LINE", "  8", "0" on LF lines, the first tag covers bytes 0 to 9 and the second
    // starts at 9, so both become one copy of 15 bytes. A tag dropped between them leaves a gap
    // and ends the run.
    if (inFile && start == runEnd) {
      runEnd = end;
      continue;
    }
    // The open run comes before this tag, so it is copied out first to keep the order.
    if (runStart) out.append(runStart, static_cast<std::size_t>(runEnd - runStart));
    runStart = runEnd = nullptr;
    if (inFile) {
      runStart = start;
      runEnd = end;
    } else {
      appendTag(out, tag);
    }
  }
  if (runStart) out.append(runStart, static_cast<std::size_t>(runEnd - runStart));
}

} // namespace

void appendTags(std::string& out, std::span<const Tag> tags, FileFormat format, std::string_view file) {
  switch (format) {
  case FileFormat::text:
    appendTextRuns(out, tags, file);
    break;
  case FileFormat::textCrOnly:
    for (const Tag& tag : tags) {
      out.append(tag.codeText());
      out += '\r';
      out.append(tag.value());
      if ((tag.lineEnds & Tag::kValueNoLineEnd) == 0) out += '\r';
    }
    break;
  case FileFormat::binaryOneByteCodes:
  case FileFormat::binary:
    for (const Tag& tag : tags) appendBinaryTag(out, tag, format == FileFormat::binaryOneByteCodes);
    break;
  }
}

std::string formatGroupCode(int code) {
  std::string text = std::to_string(code);
  // The test also guards the unsigned subtraction: a code of four digits such as 1071 stays
  // unpadded.
  if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
  return text;
}

bool writeAll(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    // write may take only part of the data, so each round goes on after the bytes already taken; a
    // signal that interrupts it just means another try.
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

} // namespace cadhost
