#include "cadhost/dxf/text_store.h"

#include <cstring>

namespace cadhost {
namespace {

// Small enough that one new value costs little, large enough that a million cost no more
// allocations than a few thousand.
constexpr std::size_t kBlock = 64 * 1024;

} // namespace

char* TextStore::room(std::size_t bytes) {
  if (bytes > left_) {
    if (bytes > kBlock / 4) {
      // A long text has a block of its own; the one being filled goes on for the short ones.
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(bytes));
      return blocks_.back().get();
    }
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
    free_ = blocks_.back().get();
    left_ = kBlock;
  }
  char* out = free_;
  free_ += bytes;
  left_ -= bytes;
  return out;
}

std::string_view TextStore::add(std::string_view text) {
  char* at = room(text.size() + 1);
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  at[text.size()] = '\0';
  return {at, text.size()};
}

void TextStore::clear() {
  blocks_.clear();
  free_ = nullptr;
  left_ = 0;
}

} // namespace cadhost
