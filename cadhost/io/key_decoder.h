// Turns the bytes a terminal sends in raw mode into keys. Pure: the caller reads the bytes and
// decides when a key's bytes have stopped coming (the gap after an Escape or inside a sequence).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cadhost {

enum class KeyKind {
  character, // text holds one UTF-8 character
  enter, escape, tab, space, up, down, left, right, backspace,
  cancel,    // Ctrl+C
  resized,   // no key: the terminal changed its size (only when asked for)
  endOfInput,
  other,     // an escape sequence not listed here (text holds its bytes)
};
struct Key {
  KeyKind kind = KeyKind::endOfInput;
  std::string text; // the bytes the key came as
};

// The first key of bytes, which takes text.size() bytes from their front. With more=true the
// key's bytes may go on past the end of bytes: a key that could still grow gives nullopt, and
// the caller waits for the next byte. With more=false nothing follows right behind (a gap, or
// the input's end): every nonempty bytes gives a key. Empty bytes give nullopt.
std::optional<Key> decodeKey(std::string_view bytes, bool more);

} // namespace cadhost
