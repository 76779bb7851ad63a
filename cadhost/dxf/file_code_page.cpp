/*
 * Converts strings between a named code page and UTF-8, one character at a time with UTF-32 in
 * between. open() finds the name in kCodePages and opens the iconv descriptors; for a single-byte
 * page it also fills table_ and reverse_, after which conversions no longer touch iconv. A
 * double-byte page calls convert() for each character outside ASCII. That changes the state of the
 * descriptors even though the methods are const, so two threads must not convert through the same
 * double-byte object at once.
 */
#include "cadhost/dxf/file_code_page.h"

#include <algorithm>
#include <cctype>
#include <iconv.h>

#include "cadhost/io/code_page.h"

namespace cadhost {

namespace {

struct CodePageName {
  std::string_view dxf;
  const char* iconv;
  bool doubleByte;
};

// Every code page name that DXF files use.
constexpr CodePageName kCodePages[] = {
    {"ANSI_874", "CP874", false},     {"ANSI_932", "CP932", true},     {"ANSI_936", "CP936", true},
    {"ANSI_949", "CP949", true},      {"ANSI_950", "CP950", true},     {"ANSI_1250", "CP1250", false},
    {"ANSI_1251", "CP1251", false},   {"ANSI_1252", "CP1252", false},  {"ANSI_1253", "CP1253", false},
    {"ANSI_1254", "CP1254", false},   {"ANSI_1255", "CP1255", false},  {"ANSI_1256", "CP1256", false},
    {"ANSI_1257", "CP1257", false},   {"ANSI_1258", "CP1258", false},  {"ANSI_1361", "JOHAB", true},
    {"DOS437", "CP437", false},       {"DOS850", "CP850", false},      {"DOS852", "CP852", false},
    {"DOS855", "CP855", false},       {"DOS857", "CP857", false},      {"DOS860", "CP860", false},
    {"DOS861", "CP861", false},       {"DOS863", "CP863", false},      {"DOS864", "CP864", false},
    {"DOS865", "CP865", false},       {"DOS866", "CP866", false},      {"DOS869", "CP869", false},
    {"DOS737", "CP737", false},      {"DOS775", "CP775", false},
    {"DOS862", "CP862", false},       {"DOS932", "CP932", true},       {"MACINTOSH", "MACINTOSH", false},
    {"BIG5", "BIG5", true},           {"KSC5601", "CP949", true},      {"JOHAB", "JOHAB", true},
    {"GB2312", "GB2312", true},       {"ISO8859-1", "ISO-8859-1", false}, {"ISO8859-2", "ISO-8859-2", false},
    {"ISO8859-3", "ISO-8859-3", false}, {"ISO8859-4", "ISO-8859-4", false}, {"ISO8859-5", "ISO-8859-5", false},
    {"ISO8859-6", "ISO-8859-6", false}, {"ISO8859-7", "ISO-8859-7", false}, {"ISO8859-8", "ISO-8859-8", false},
    {"ISO8859-9", "ISO-8859-9", false}, {"ISO8859-10", "ISO-8859-10", false},
};

// Only the name asked for is put in upper case ("ansi_1251" finds ANSI_1251), so the names in the
// table must be in upper case themselves.
const CodePageName* find(std::string_view name) {
  for (const CodePageName& page : kCodePages)
    if (page.dxf.size() == name.size() &&
        std::equal(name.begin(), name.end(), page.dxf.begin(),
                   [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }))
      return &page;
  return nullptr;
}

const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1); // what iconv_open returns on failure

// Converts in to out with a fresh state; the number of bytes written, or -1 where in is no
// complete character of the source.
long convert(void* descriptor, const char* in, std::size_t inSize, char* out, std::size_t outSize) {
  auto cd = static_cast<iconv_t>(descriptor);
  // Null buffers put the descriptor back in its initial state, so that a character left incomplete
  // by an earlier failed call cannot affect this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* source = const_cast<char*>(in);
  char* target = out;
  std::size_t left = inSize, room = outSize;
  if (iconv(cd, &source, &left, &target, &room) == static_cast<std::size_t>(-1) || left != 0) return -1;
  // CP1255 and CP1258 hold a character back to compose it with the next: flush it out.
  if (iconv(cd, nullptr, nullptr, &target, &room) == static_cast<std::size_t>(-1)) return -1;
  return static_cast<long>(target - out);
}

// Lowest byte first, to match the UTF-32LE that open() asks for: 16 04 00 00 is U+0416.
char32_t fromUtf32(const char* bytes) {
  char32_t c = 0;
  for (int i = 0; i < 4; ++i) c |= static_cast<char32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  return c;
}

} // namespace

// Answers from the table alone: it gives CP1252 for ANSI_1252, where open() returns null, and does
// not ask whether iconv has the code page.
std::optional<std::string> iconvNameOf(std::string_view dwgCodePage) {
  const CodePageName* page = find(dwgCodePage);
  if (!page) return std::nullopt;
  return page->iconv;
}

std::unique_ptr<FileCodePage> FileCodePage::open(std::string_view dwgCodePage) {
  const CodePageName* page = find(dwgCodePage);
  if (!page || page->dxf == "ANSI_1252") return nullptr;
  std::unique_ptr<FileCodePage> codePage(new FileCodePage());
  // The byte order is named so that iconv writes no byte order mark: one character is then exactly
  // 4 bytes, which the tests of convert() against 4 rely on.
  iconv_t to = iconv_open("UTF-32LE", page->iconv);
  if (to == kNoIconv) return nullptr;
  codePage->toUtf32_ = to;
  if (page->doubleByte) {
    const iconv_t from = iconv_open(page->iconv, "UTF-32LE");
    // The destructor closes toUtf32_ on this return. A failed descriptor is not stored, so the
    // destructor need only test for null.
    if (from == kNoIconv) return nullptr;
    codePage->fromUtf32_ = from;
    codePage->doubleByte_ = true;
    return codePage;
  }
  for (int byte = 0; byte < 256; ++byte) {
    const char in = static_cast<char>(byte);
    char out[4];
    // A byte without a character of its own leaves 0 in table_. Where two bytes give the same
    // character, emplace keeps the lower byte for the way back.
    if (convert(to, &in, 1, out, sizeof out) == 4) {
      codePage->table_[byte] = fromUtf32(out);
      codePage->reverse_.emplace(codePage->table_[byte], static_cast<unsigned char>(byte));
    }
  }
  return codePage;
}

FileCodePage::~FileCodePage() {
  if (toUtf32_) iconv_close(static_cast<iconv_t>(toUtf32_));
  if (fromUtf32_) iconv_close(static_cast<iconv_t>(fromUtf32_));
}

bool FileCodePage::decodeOne(std::string_view raw, std::size_t& i, char32_t& c) const {
  const auto byte = static_cast<unsigned char>(raw[i]);
  if (byte < 0x80) {
    c = byte;
    ++i;
    return true;
  }
  if (!doubleByte_) {
    c = table_[byte];
    ++i;
    return c != 0;
  }
  // A byte that is a character alone, else a lead byte with its trail byte.
  char out[4];
  // One byte is tried first, then two. In ANSI_932, B1 alone is U+FF71, while 83 alone is
  // incomplete and 83 5C together give U+30BD. Both bytes are consumed at once, so a trail byte in
  // the ASCII range, such as this 5C, is not read again as a backslash.
  for (std::size_t length = 1; length <= 2 && i + length <= raw.size(); ++length) {
    if (convert(toUtf32_, raw.data() + i, length, out, sizeof out) == 4) {
      c = fromUtf32(out);
      i += length;
      return true;
    }
  }
  return false;
}

bool FileCodePage::encodeOne(char32_t c, std::string& out) const {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return true;
  }
  if (!doubleByte_) {
    const auto found = reverse_.find(c);
    if (found == reverse_.end()) return false;
    out += static_cast<char>(found->second);
    return true;
  }
  char in[4], bytes[8];
  // Lays c out as UTF-32LE, the reverse of fromUtf32.
  for (int k = 0; k < 4; ++k) in[k] = static_cast<char>((c >> (8 * k)) & 0xFF);
  const long n = convert(fromUtf32_, in, 4, bytes, sizeof bytes);
  if (n <= 0) return false;
  out.append(bytes, static_cast<std::size_t>(n));
  return true;
}

std::string FileCodePage::toUtf8(std::string_view raw) const {
  std::string out;
  out.reserve(raw.size() * 2);
  for (std::size_t i = 0; i < raw.size();) {
    char32_t c = 0;
    // Looked for before decoding, and only where a character starts. An escape such as \U+0416 is
    // seven bytes long, hence the step.
    if (unicodeEscapeAt(raw, i, c)) {
      i += 7;
    } else if (!decodeOne(raw, i, c)) {
      // A byte that the code page does not define: read as Windows Latin-1, as files without a
      // code page are, so that nothing is lost.
      out += latin1ToUtf8(raw.substr(i, 1));
      ++i;
      continue;
    }
    appendUtf8(out, c);
  }
  return out;
}

std::string FileCodePage::fromUtf8(std::string_view utf8) const {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = nextUtf8(utf8, i);
    // encodeOne appends nothing when it fails, so the escape takes the character's place. The loop
    // has no step of its own: nextUtf8 moves i.
    if (!encodeOne(c, out)) appendUnicodeEscape(out, c);
  }
  return out;
}

} // namespace cadhost
