// The records of a drawing by handle. A drawing has a handle for nearly every record, so the index
// is a flat table of record ids: the handle itself is read from the record, not stored twice.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace cadhost {

struct Record;

class HandleIndex {
public:
  explicit HandleIndex(const std::vector<Record>& records) : records_(&records) {}
  HandleIndex(const HandleIndex&) = delete; // it reads the records it was made for
  HandleIndex& operator=(const HandleIndex&) = delete;

  // The record indexed under this handle (erased ones too, until they are dropped).
  std::optional<std::uint32_t> find(std::uint64_t handle) const;
  bool contains(std::uint64_t handle) const { return find(handle).has_value(); }
  // Indexes a record under its handle, unless another record holds that handle already: the
  // first record of a handle keeps it.
  void add(std::uint32_t id);
  // Room for this many records in all, so that a load does not grow the table step by step.
  void reserve(std::size_t count);
  // Drops the records for which drop(id) holds.
  template <typename Drop> void dropIf(Drop drop) {
    std::vector<std::uint32_t> ids;
    ids.reserve(size_);
    forEach([&](std::uint32_t id) {
      if (!drop(id)) ids.push_back(id);
    });
    slots_.assign(slots_.size(), 0);
    size_ = 0;
    for (const std::uint32_t id : ids) add(id);
  }
  // Every indexed record id, in no particular order.
  template <typename Visit> void forEach(Visit visit) const {
    for (const std::uint32_t slot : slots_)
      if (slot != 0) visit(slot - 1);
  }

private:
  static constexpr unsigned kRun = 4; // handles in a row that stay neighbours: 2^kRun
  static constexpr std::size_t kMinSlots = 16;

  std::uint64_t handleOf(std::uint32_t slot) const;
  std::size_t home(std::uint64_t handle) const;
  void grow(std::size_t slots);

  const std::vector<Record>* records_;
  std::vector<std::uint32_t> slots_; // record id + 1, 0 where free; at most half full
  std::size_t size_ = 0;
};

} // namespace cadhost
