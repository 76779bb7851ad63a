// The code page of a DXF file before R2007, as its $DWGCODEPAGE names it (ANSI_1251, ANSI_932,
// DOS866, MACINTOSH, ...): texts between its bytes and UTF-8, with \U+XXXX for characters it
// lacks. Single-byte code pages convert through a table, the Asian double-byte ones character by
// character through iconv.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace cadhost {

class FileCodePage {
public:
  // The code page of that name (case-insensitive), or null for a name that no DXF uses, for
  // ANSI_1252 (the default, converted without a table) and where iconv lacks the code page.
  static std::unique_ptr<FileCodePage> open(std::string_view dwgCodePage);
  ~FileCodePage();
  FileCodePage(const FileCodePage&) = delete;
  FileCodePage& operator=(const FileCodePage&) = delete;

  std::string toUtf8(std::string_view raw) const;
  std::string fromUtf8(std::string_view utf8) const;

private:
  FileCodePage() = default;
  bool decodeOne(std::string_view raw, std::size_t& i, char32_t& c) const;
  bool encodeOne(char32_t c, std::string& out) const;

  bool doubleByte_ = false;
  std::array<char32_t, 256> table_{};             // single-byte: each byte's character, 0 where none
  std::unordered_map<char32_t, unsigned char> reverse_;
  void* toUtf32_ = nullptr;   // iconv descriptors (double-byte code pages)
  void* fromUtf32_ = nullptr;
};

// The iconv name of a DXF code page name, nullopt for an unknown one.
std::optional<std::string> iconvNameOf(std::string_view dwgCodePage);

} // namespace cadhost
