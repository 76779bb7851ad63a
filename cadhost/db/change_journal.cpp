// Which records changed since a revision: the journal of changes that name their record, read
// back as the entities and definitions they touched.
#include <algorithm>

#include "cadhost/db/database_impl.h"
#include "cadhost/dxf/numbers.h"

namespace cadhost {
namespace {

bool isSubEntity(std::string_view type) { return type == "VERTEX" || type == "ATTRIB" || type == "SEQEND"; }

} // namespace

void Database::Impl::changed(std::uint32_t id, bool made) {
  changed();
  // Bounded: past as many entries as the drawing has records, whoever follows reads anew.
  if (journal.size() >= std::max<std::size_t>(1u << 16, records.size())) {
    journal.clear();
    journalFrom = changes - 1;
  }
  if (!journal.empty()) {
    JournalEntry& last = journal.back();
    if ((last.made != 0) == made && last.change + last.count == changes && last.id + last.count == id &&
        last.count < (1u << 31) - 1) {
      ++last.count;
      return;
    }
  }
  journal.push_back({changes, id, 1, made ? 1u : 0u});
}

std::optional<Database::Changes> Database::changedSince(const Revision& since) const {
  const Impl& db = *impl_;
  if (since.drawing != db.serial || since.changes < db.journalFrom || since.changes > db.changes) return std::nullopt;
  Changes out;
  // Records made, and entities listed: a bit per record, as a change can touch them all.
  std::vector<bool> made(db.records.size()), seen(db.records.size());
  auto first = db.journal.end();
  while (first != db.journal.begin() && std::prev(first)->change + std::prev(first)->count - 1 > since.changes) --first;
  // The changes after since, record by record; a run may have begun before it.
  const auto forEachChange = [&](auto&& visit) {
    for (auto it = first; it != db.journal.end(); ++it)
      for (std::uint32_t k = it->change > since.changes ? 0 : static_cast<std::uint32_t>(since.changes - it->change + 1);
           k < it->count; ++k)
        visit(it->id + k, it->made != 0);
  };
  forEachChange([&](std::uint32_t id, bool isMade) {
    if (isMade) made[id] = true;
  });
  const auto isMadeRecord = [&](std::uint32_t id) { return static_cast<bool>(made[id]); };
  const auto kindOf = [&](std::uint32_t id) { return sectionKind(db.sections[db.records[id].section].name); };
  forEachChange([&](std::uint32_t changedId, bool) {
    std::uint32_t id = changedId;
    const Record& r = db.records[id];
    if ((r.flags & Record::kStructure) != 0) return;
    const SectionKind kind = kindOf(id);
    if ((r.flags & Record::kGraphical) == 0 && isSubEntity(db.type(id))) {
      // Its owner is the graphical entity before it in the body.
      const auto& body = db.sections[r.section].body;
      std::uint32_t p = std::min<std::uint32_t>(r.position, static_cast<std::uint32_t>(body.size()));
      while (p > 0 && (db.records[body[p - 1]].flags & Record::kGraphical) == 0 && isSubEntity(db.type(body[p - 1]))) --p;
      if (p > 0 && (db.records[body[p - 1]].flags & Record::kGraphical) != 0) {
        id = body[p - 1];
      } else if (kind == SectionKind::blocks) {
        out.definitions = true;
        return;
      } else {
        return;
      }
    }
    if ((db.records[id].flags & Record::kGraphical) != 0) {
      if (!seen[id]) {
        seen[id] = true;
        out.entities.push_back(db.nameOf(id));
      }
      return;
    }
    if (kind == SectionKind::tables) {
      // A new entry other than a layer is named by nothing drawn yet.
      if (!isMadeRecord(id) || db.type(id) == "LAYER") out.definitions = true;
    } else if (kind == SectionKind::blocks) {
      // What a new block holds changes nothing that was drawn before it.
      bool newBlock = false;
      if (isMadeRecord(id)) {
        const auto& body = db.sections[r.section].body;
        for (std::uint32_t p = std::min<std::uint32_t>(r.position + 1, static_cast<std::uint32_t>(body.size())); p > 0; --p) {
          if (db.type(body[p - 1]) != "BLOCK") continue;
          newBlock = isMadeRecord(body[p - 1]);
          break;
        }
      }
      if (!newBlock) out.definitions = true;
    }
  });
  return out;
}

std::uint64_t Database::orderKey(const EntityName& entity) const {
  const auto id = impl_->idOfErasedToo(entity);
  if (!id) return 0;
  const Record& r = impl_->records[*id];
  return (static_cast<std::uint64_t>(r.section) << 32) | r.position;
}

std::string Database::handleErasedToo(const EntityName& entity) const {
  const auto id = impl_->idOfErasedToo(entity);
  return id ? formatHandle(impl_->records[*id].handle) : std::string{};
}

std::string_view Database::typeErasedToo(const EntityName& entity) const {
  const auto id = impl_->idOfErasedToo(entity);
  return id ? impl_->type(*id) : std::string_view{};
}

std::shared_ptr<SpatialIndex>& Database::spatialIndexSlot() const { return impl_->spatialIndex; }

} // namespace cadhost
