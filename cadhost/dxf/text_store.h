// Texts that live as long as a drawing, packed one after another in large blocks: a value written
// anew costs its bytes and an end byte, not a heap string of its own.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace cadhost {

class TextStore {
public:
  TextStore() = default;
  // A store moved from is empty: the block being filled goes with the blocks.
  TextStore(TextStore&& other) noexcept { swap(other); }
  TextStore& operator=(TextStore&& other) noexcept {
    TextStore taken(std::move(other));
    swap(taken);
    return *this;
  }

  // Room for this many bytes in one piece; it stays where it is while the store lives.
  char* room(std::size_t bytes);
  // A copy of the text followed by a NUL byte, which ends it for a tag held in place.
  std::string_view add(std::string_view text);

  bool empty() const { return blocks_.empty(); }
  void clear();
  void swap(TextStore& other) noexcept {
    blocks_.swap(other.blocks_);
    std::swap(free_, other.free_);
    std::swap(left_, other.left_);
  }

private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  std::size_t left_ = 0;
};

} // namespace cadhost
