#include "cadhost/io/key_decoder.h"

namespace cadhost {
namespace {

constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kCtrlC = 0x03;

bool isFinalByte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

Key make(KeyKind kind, std::string_view bytes) { return Key{kind, std::string(bytes)}; }

// Escape at the front. A CSI or SS3 sequence ("[A", "OP", "[5~") runs up to and with its final
// byte; Alt with a key sends Escape and the key; a lone Escape has nothing right behind it.
std::optional<Key> decodeEscape(std::string_view bytes, bool more) {
  if (bytes.size() == 1) return more ? std::nullopt : std::optional(make(KeyKind::escape, bytes));
  const unsigned char second = static_cast<unsigned char>(bytes[1]);
  if (second != '[' && second != 'O') return make(KeyKind::other, bytes.substr(0, 2));
  std::size_t end = 2;
  while (end < bytes.size() && !isFinalByte(static_cast<unsigned char>(bytes[end]))) ++end;
  if (end == bytes.size()) {
    if (more) return std::nullopt;
    return make(KeyKind::other, bytes); // cut short by a gap
  }
  Key key = make(KeyKind::other, bytes.substr(0, end + 1));
  if (key.text.size() == 3) {
    switch (key.text.back()) {
    case 'A': key.kind = KeyKind::up; break;
    case 'B': key.kind = KeyKind::down; break;
    case 'C': key.kind = KeyKind::right; break;
    case 'D': key.kind = KeyKind::left; break;
    default: break;
    }
  }
  return key;
}

} // namespace

std::optional<Key> decodeKey(std::string_view bytes, bool more) {
  if (bytes.empty()) return std::nullopt;
  const unsigned char c = static_cast<unsigned char>(bytes[0]);
  const std::string_view first = bytes.substr(0, 1);
  switch (c) {
  case '\r': case '\n': return make(KeyKind::enter, first);
  case '\t': return make(KeyKind::tab, first);
  case ' ': return make(KeyKind::space, first);
  case 0x7F: case 0x08: return make(KeyKind::backspace, first);
  case kCtrlC: return make(KeyKind::cancel, first);
  case kEscape: return decodeEscape(bytes, more);
  default: break;
  }
  if (c < 0x20) return make(KeyKind::other, first);
  // A UTF-8 character is as long as its lead byte says; one cut short by a gap is taken as it is.
  const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (bytes.size() < length && more) return std::nullopt;
  return make(KeyKind::character, bytes.substr(0, length));
}

} // namespace cadhost
