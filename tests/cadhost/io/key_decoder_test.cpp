// Bytes from a terminal into keys: each key takes the bytes it came as; one whose bytes may
// still be coming waits, unless a gap said that nothing more follows.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cadhost/io/key_decoder.h"

namespace {

using cadhost::decodeKey;
using cadhost::KeyKind;

// Each row gives the bytes waiting, whether more may still come, and the key expected at their
// start. Only the first key counts: "ab" gives the character "a" and leaves "b" for a later call.
TEST(KeyDecoder, FirstKeyOfTheBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    bool more;
    std::optional<KeyKind> kind; // nullopt: waits for more
    std::size_t length;
  };
  // Rows with the same bytes but another flag show the waiting rule. E2 opens a three-byte
  // character, so E2 82 waits while more may come and is taken as a two-byte key after a gap.
  // Parameters make a sequence another key: ESC [ A is up, but the six bytes of ESC [ 1 ; 5 A are
  // other.
  const Case cases[] = {
      {"letter, rest left", "ab", true, KeyKind::character, 1},
      {"carriage return", "\r", true, KeyKind::enter, 1},
      {"line feed", "\n", true, KeyKind::enter, 1},
      {"tab", "\t", true, KeyKind::tab, 1},
      {"space", " ", true, KeyKind::space, 1},
      {"delete", "\x7F", true, KeyKind::backspace, 1},
      {"ctrl+h", "\x08", true, KeyKind::backspace, 1},
      {"ctrl+c", "\x03x", true, KeyKind::cancel, 1},
      {"other control", "\x01", true, KeyKind::other, 1},
      {"two-byte character", "\xC3\xA4!", true, KeyKind::character, 2},
      {"four-byte character", "\xF0\x9F\x98\x80", true, KeyKind::character, 4},
      {"stray continuation byte", "\x80", true, KeyKind::character, 1},
      {"character still coming", "\xE2\x82", true, std::nullopt, 0},
      {"character cut short by a gap", "\xE2\x82", false, KeyKind::character, 2},
      {"lone escape waits", "\x1B", true, std::nullopt, 0},
      {"lone escape after a gap", "\x1B", false, KeyKind::escape, 1},
      {"arrow up", "\x1B[Ax", true, KeyKind::up, 3},
      {"arrow down", "\x1B[B", true, KeyKind::down, 3},
      {"arrow right in SS3", "\x1BOC", true, KeyKind::right, 3},
      {"arrow left", "\x1B[D", true, KeyKind::left, 3},
      {"function key in SS3", "\x1BOP", true, KeyKind::other, 3},
      {"page up", "\x1B[5~", true, KeyKind::other, 4},
      {"sequence with parameters", "\x1B[1;5A", true, KeyKind::other, 6},
      {"sequence still coming", "\x1B[1;", true, std::nullopt, 0},
      {"sequence cut short by a gap", "\x1B[1;", false, KeyKind::other, 4},
      {"alt with a key", "\x1B" "b", true, KeyKind::other, 2},
      {"escape then escape", "\x1B\x1B", true, KeyKind::other, 2},
      {"nothing", "", false, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto key = decodeKey(c.bytes, c.more);
    // Stops here on a mismatch, because the lines below read both values.
    ASSERT_EQ(key.has_value(), c.kind.has_value());
    if (!key) continue;
    EXPECT_EQ(key->kind, *c.kind);
    // The text must be exactly the bytes the key used up, as its length tells where the next key
    // begins.
    EXPECT_EQ(key->text, c.bytes.substr(0, c.length));
  }
}

} // namespace
