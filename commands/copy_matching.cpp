#include "commands/copy_matching.h"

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
  Matcher(const ads_name originals, std::int32_t count)
      : originals_(originals), count_(count), copied_(static_cast<std::size_t>(count), false) {}

  void match(const ads_name copyEntity, const EntityList* copy) {
    if (matchWaiting(copyEntity, copy)) return;
    while (next_ < count_) {
      const std::int32_t index = next_++;
      ads_name member;
      if (acedSSName(originals_, index, member) != RTNORM) continue;
      const EntityListHolder original(acdbEntGet(member));
      if (!original) continue;
      if (!sameName(member, copyEntity) && sameEntityData(original.get(), copy)) {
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
      if (original && !sameName(member, copyEntity) && sameEntityData(original.get(), copy)) {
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
  std::vector<bool> copied_;
  std::int32_t next_ = 0; // the first original not read yet
  std::unordered_map<std::uint64_t, Waiting> waiting_;
};

} // namespace

std::vector<bool> findCopiedMembers(const ads_name originals, std::int32_t count, const DatabaseEnd& end) {
  if (count <= 0) return {};
  Matcher matcher(originals, count);
  ads_name entity;
  bool more = end.empty ? acdbEntNext(nullptr, entity) == RTNORM : acdbEntNext(end.last, entity) == RTNORM;
  while (more) {
    {
      const EntityListHolder copy(acdbEntGet(entity));
      if (copy) matcher.match(entity, copy.get());
    }
    ads_name next;
    more = acdbEntNext(entity, next) == RTNORM;
    if (more) copyName(next, entity);
  }
  return matcher.take();
}
