#include "commands/copy_matching.h"

#include <array>
#include <cstddef>
#include <unordered_map>
#include <utility>

#include "commands/entity_compare.h"
#include "host/ads_name.h"
#include "host/entity_list.h"

DatabaseEnd markDatabaseEnd() {
  DatabaseEnd end{};
  end.empty = acdbEntLast(end.last) != RTNORM;
  return end;
}

namespace {

// Each copy stands for the untaken original of lowest index with equal data. The copies come in
// the set's order, so the originals are read one by one as the walk over the copies goes on;
// an original passed over (refused by the copy, or copied out of order) waits in a table by
// fingerprint. Every original and every copy is read once, a waiting original once more.
class Matcher {
public:
  Matcher(const ads_name originals, std::int32_t count, const CopyNames& copies)
      : originals_(originals), count_(count), copies_(copies), copied_(static_cast<std::size_t>(count), false) {}

  void match(const ads_name copyEntity, const EntityList* copy) {
    if (matchWaiting(copyEntity, copy)) return;
    while (next_ < count_) {
      const std::int32_t index = next_++;
      ads_name member;
      if (acedSSName(originals_, index, member) != RTNORM) continue;
      const EntityListHolder original(acdbEntGet(member));
      if (!original) continue;
      if (!sameName(member, copyEntity) && sameEntityData(original.get(), copy, &copies_)) {
        copied_[static_cast<std::size_t>(index)] = true;
        return;
      }
      waiting_[entityFingerprint(original.get())].indices.push_back(index);
    }
  }

  std::vector<bool> take() { return std::move(copied_); }

private:
  // Every waiting original has a lower index than those not read yet, so one that matches is
  // the lowest of all.
  bool matchWaiting(const ads_name copyEntity, const EntityList* copy) {
    if (waiting_.empty()) return false;
    const auto found = waiting_.find(entityFingerprint(copy));
    if (found == waiting_.end()) return false;
    Waiting& w = found->second;
    auto taken = [&](std::size_t k) { return copied_[static_cast<std::size_t>(w.indices[k])]; };
    while (w.head < w.indices.size() && taken(w.head)) ++w.head;
    for (std::size_t k = w.head; k < w.indices.size(); ++k) {
      if (taken(k)) continue;
      ads_name member;
      if (acedSSName(originals_, w.indices[k], member) != RTNORM) continue;
      const EntityListHolder original(acdbEntGet(member));
      if (original && !sameName(member, copyEntity) && sameEntityData(original.get(), copy, &copies_)) {
        copied_[static_cast<std::size_t>(w.indices[k])] = true;
        return true;
      }
    }
    return false;
  }

  // Originals of one fingerprint in index order; those before head have their copy.
  struct Waiting {
    std::vector<std::int32_t> indices;
    std::size_t head = 0;
  };

  const std::int64_t* originals_;
  std::int32_t count_;
  const CopyNames& copies_;
  std::vector<bool> copied_;
  std::int32_t next_ = 0; // the first original not read yet
  std::unordered_map<std::uint64_t, Waiting> waiting_;
};

} // namespace

std::vector<bool> findCopiedMembers(const ads_name originals, std::int32_t count, const DatabaseEnd& end) {
  if (count <= 0) return {};
  // Every new entity is known before the first comparison: a copy may name one made after it.
  std::vector<std::array<std::int64_t, 2>> made;
  ads_name entity;
  bool more = end.empty ? acdbEntNext(nullptr, entity) == RTNORM : acdbEntNext(end.last, entity) == RTNORM;
  while (more) {
    made.push_back({entity[0], entity[1]});
    ads_name next;
    more = acdbEntNext(entity, next) == RTNORM;
    if (more) copyName(next, entity);
  }
  const CopyNames copies(made.begin(), made.end());
  Matcher matcher(originals, count, copies);
  for (auto& name : made) {
    const EntityListHolder copy(acdbEntGet(name.data()));
    if (copy) matcher.match(name.data(), copy.get());
  }
  return matcher.take();
}
