// A vector allocator that leaves new elements of a trivial type unset, so that a vector sized
// for the index's boxes or keys is filled once, by the threads that fill it, not set first.
// A large one asks for huge pages: its first writes then fault once each 2 MiB rather than each
// 4 KiB, which threads filling it at once otherwise queue for.
#pragma once

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace cadhost {

template <typename T>
struct LeftUnset : std::allocator<T> {
  static constexpr std::size_t kHugePage = std::size_t{1} << 21;
  static constexpr std::size_t kLarge = 2 * kHugePage;
  template <typename U>
  struct rebind {
    using other = LeftUnset<U>;
  };
  LeftUnset() = default;
  template <typename U>
  LeftUnset(const LeftUnset<U>&) noexcept {}
  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (n > SIZE_MAX / sizeof(T) || bytes < kLarge) return std::allocator<T>::allocate(n);
    void* at = std::aligned_alloc(kHugePage, (bytes + kHugePage - 1) / kHugePage * kHugePage);
    if (!at) throw std::bad_alloc();
    (void)madvise(at, bytes, MADV_HUGEPAGE); // only advice: without it the pages are small
    return static_cast<T*>(at);
  }
  void deallocate(T* at, std::size_t n) noexcept {
    if (n * sizeof(T) < kLarge) std::allocator<T>::deallocate(at, n);
    else std::free(at);
  }
  template <typename U>
  void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

template <typename T>
using UnsetVector = std::vector<T, LeftUnset<T>>;

} // namespace cadhost
