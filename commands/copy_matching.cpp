#include "commands/copy_matching.h"

#include <algorithm>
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

std::vector<bool> findCopiedMembers(const ads_name originals, std::int32_t count, const DatabaseEnd& end) {
  std::vector<bool> copied(count > 0 ? static_cast<std::size_t>(count) : 0, false);
  if (copied.empty()) return copied;

  // Originals by fingerprint, in index order within one fingerprint.
  std::vector<std::pair<std::uint64_t, std::int32_t>> byPrint;
  byPrint.reserve(copied.size());
  for (std::int32_t i = 0; i < count; ++i) {
    ads_name member;
    if (acedSSName(originals, i, member) != RTNORM) continue;
    const EntityListHolder data(acdbEntGet(member));
    if (data) byPrint.emplace_back(entityFingerprint(data.get()), i);
  }
  std::sort(byPrint.begin(), byPrint.end());
  // Where the search for each fingerprint resumes: originals before it have their copy.
  std::unordered_map<std::uint64_t, std::size_t> resume;

  ads_name entity;
  bool more = end.empty ? acdbEntNext(nullptr, entity) == RTNORM : acdbEntNext(end.last, entity) == RTNORM;
  while (more) {
    const EntityListHolder copy(acdbEntGet(entity));
    if (copy) {
      const std::uint64_t print = entityFingerprint(copy.get());
      auto [at, fresh] = resume.try_emplace(print, 0);
      if (fresh)
        at->second = static_cast<std::size_t>(
            std::lower_bound(byPrint.begin(), byPrint.end(), std::pair{print, std::int32_t{-1}}) -
            byPrint.begin());
      auto taken = [&](std::size_t k) { return copied[static_cast<std::size_t>(byPrint[k].second)]; };
      while (at->second < byPrint.size() && byPrint[at->second].first == print && taken(at->second))
        ++at->second;
      for (std::size_t k = at->second; k < byPrint.size() && byPrint[k].first == print; ++k) {
        const std::int32_t index = byPrint[k].second;
        if (taken(k)) continue;
        ads_name member;
        if (acedSSName(originals, index, member) != RTNORM) continue;
        const EntityListHolder original(acdbEntGet(member));
        if (original && !sameName(member, entity) && sameEntityData(original.get(), copy.get())) {
          copied[static_cast<std::size_t>(index)] = true;
          break;
        }
      }
    }
    ads_name next;
    more = acdbEntNext(entity, next) == RTNORM;
    if (more) copyName(next, entity);
  }
  return copied;
}
