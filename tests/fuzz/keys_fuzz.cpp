// Any bytes from a terminal in raw mode, decoded into keys: every byte goes to exactly one key,
// which holds the bytes it came as, and nothing past the input is read (the bytes are copied
// to a buffer of just their length). Decoded while they arrive, in pieces with no gap between
// them, the same bytes give the same keys as in one piece.
#include "cadhost/io/key_decoder.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using cadhost::Key;

// The keys of bytes that arrive in pieces ending at the given offsets (ascending), the last
// piece followed by a gap. What has arrived is copied to a buffer of just its length, so that a
// read past it is caught.
std::vector<Key> decodeInPieces(std::string_view bytes, const std::vector<std::size_t>& ends) {
  std::vector<Key> keys;
  std::size_t used = 0;
  for (std::size_t piece = 0; piece <= ends.size(); ++piece) {
    const std::size_t arrived = piece < ends.size() ? ends[piece] : bytes.size();
    const bool more = piece < ends.size();
    if (used >= arrived) continue;
    const auto buffer = std::make_unique<char[]>(arrived - used);
    bytes.copy(buffer.get(), arrived - used, used);
    const std::size_t offset = used;
    while (used < arrived) {
      const auto key = cadhost::decodeKey(std::string_view(buffer.get() + (used - offset), arrived - used), more);
      if (!key) {
        if (!more) std::abort(); // without more to come, bytes always make a key
        break;
      }
      const std::size_t length = key->text.size();
      if (length == 0 || length > arrived - used) std::abort();
      if (key->text != bytes.substr(used, length)) std::abort();
      keys.push_back(*key);
      used += length;
    }
  }
  if (used != bytes.size()) std::abort();
  return keys;
}

bool same(const std::vector<Key>& a, const std::vector<Key>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].kind != b[i].kind || a[i].text != b[i].text) return false;
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (cadhost::decodeKey(bytes.substr(0, 0), false)) std::abort();

  const std::vector<Key> whole = decodeInPieces(bytes, {});
  // Every split into two pieces on a short input, on a long one a spread of them; and the bytes
  // one at a time, as a slow line delivers them.
  const std::size_t step = size <= 64 ? 1 : size / 61 + 1;
  for (std::size_t split = 0; split <= size; split += step)
    if (!same(decodeInPieces(bytes, {split}), whole)) std::abort();
  std::vector<std::size_t> each;
  for (std::size_t i = 1; i < size; ++i) each.push_back(i);
  if (!same(decodeInPieces(bytes, each), whole)) std::abort();
  return 0;
}
