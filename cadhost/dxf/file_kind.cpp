#include "cadhost/dxf/file_kind.h"

#include <algorithm>

#include "cadhost/dxf/binary_reader.h"

namespace cadhost {

namespace {

struct Signature {
  std::string_view start;
  const char* what;
};

constexpr Signature kSignatures[] = {
    {"%PDF", "a PDF document"},
    {"\x89PNG", "a PNG image"},
    {{"II*\0", 4}, "a TIFF image"},
    {{"MM\0*", 4}, "a TIFF image"},
    {"\xFF\xD8\xFF", "a JPEG image"},
    {"GIF8", "a GIF image"},
    {"PK\x03\x04", "a ZIP archive"},
    {"\x1F\x8B", "a gzip-compressed file"},
    {"\x7F" "ELF", "a program (ELF)"},
    {"(DWF V", "a DWF file"},
    {"\xFF\xFE", "UTF-16 text"},
    {"\xFE\xFF", "UTF-16 text"},
    {"AutoCAD Binary DXF", "a binary DXF file with a damaged sentinel"},
};

struct DwgVersion {
  std::string_view tag;
  const char* release;
};

constexpr DwgVersion kDwgVersions[] = {
    {"AC1009", "R12"},   {"AC1012", "R13"},   {"AC1014", "R14"},   {"AC1015", "2000"}, {"AC1018", "2004"},
    {"AC1021", "2007"}, {"AC1024", "2010"}, {"AC1027", "2013"}, {"AC1032", "2018"},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The first line is a group code: spaces, digits, spaces, a line end. Such a file is judged by the
// reader alone, whatever bytes its values hold: a guess from the share of control characters would
// refuse a drawing once an edit had copied enough of them (a drawing saved that no longer opens).
bool startsWithGroupCode(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  std::size_t i = 0;
  while (i < head.size() && head[i] == ' ') ++i;
  const std::size_t digits = i;
  while (i < head.size() && isDigit(head[i])) ++i;
  if (i == digits) return false;
  while (i < head.size() && head[i] == ' ') ++i;
  return i < head.size() && (head[i] == '\n' || head[i] == '\r');
}

} // namespace

FileGuess guessFileKind(std::string_view head) {
  if (head.starts_with(kBinaryDxfSentinel)) return {FileKind::binaryDxf, {}};
  // A DWG file starts with its version, then binary data; a DXF file never starts with "AC".
  if (head.size() >= 6 && head.starts_with("AC") && std::all_of(head.begin() + 2, head.begin() + 6, isDigit)) {
    const std::string_view version = head.substr(0, 6);
    std::string what = "a DWG drawing (" + std::string(version);
    for (const DwgVersion& v : kDwgVersions)
      if (v.tag == version) what += std::string(", AutoCAD ") + v.release;
    return {FileKind::other, what + ")"};
  }
  for (const Signature& s : kSignatures)
    if (head.starts_with(s.start)) return {FileKind::other, s.what};
  if (startsWithGroupCode(head)) return {FileKind::textDxf, {}};
  // Anything else that holds a NUL byte or many other control characters is no DXF text.
  const std::string_view sample = head.substr(0, 4096);
  std::size_t controls = 0;
  for (const char c : sample) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) return {FileKind::other, "a binary file"};
    if (byte < 0x20 && c != '\n' && c != '\r' && c != '\t') ++controls;
  }
  if (controls * 16 > sample.size() && controls > 4) return {FileKind::other, "a binary file"};
  return {FileKind::textDxf, {}};
}

} // namespace cadhost
