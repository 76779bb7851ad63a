// The SORTENTSTABLE entries of erased entities leave their table in one pass: ERASE or a
// draw-order command erases entity after entity, and each entry taken out alone moves what
// follows it in the table.
#include <algorithm>
#include <unordered_set>

#include "cadhost/db/database_impl.h"
#include "cadhost/db/undo_journal.h"
#include "cadhost/dxf/numbers.h"

namespace cadhost {

void Database::Impl::dropSortEntryLater(std::uint32_t table, std::uint64_t entity) {
  staleSortEntries[table].push_back(entity);
}

namespace {

// An entry is the entity (331) and its sort handle (5) after it. The kept tags move towards the
// front of the record's own range, so nothing outside it moves.
void dropEntries(Database::Impl& db, std::uint32_t table, const std::vector<std::uint64_t>& erased) {
  if (db.records[table].erased()) return;
  journalRecord(db, table);
  Record& r = db.records[table];
  const std::unordered_set<std::uint64_t> gone(erased.begin(), erased.end());
  Tag* t = db.tags.data() + r.first;
  std::uint32_t kept = 1;
  for (std::uint32_t i = 1; i < r.count; ++i) {
    if (t[i].code == 331) {
      const auto h = parseHandle(t[i].value());
      if (h && gone.contains(*h)) {
        if (i + 1 < r.count && t[i + 1].code == 5) ++i;
        continue;
      }
    }
    t[kept++] = t[i];
  }
  r.count = kept;
}

} // namespace

void Database::Impl::dropStaleSortEntries() {
  for (const auto& [table, erased] : staleSortEntries) dropEntries(*this, table, erased);
  staleSortEntries = {};
}

void Database::Impl::dropStaleSortEntries(std::uint32_t table) {
  if (staleSortEntries.empty()) return;
  const auto found = staleSortEntries.find(table);
  if (found == staleSortEntries.end()) return;
  dropEntries(*this, table, found->second);
  staleSortEntries.erase(found);
}

} // namespace cadhost
