// Which records changed since a revision: the journal of changes that name their record, read
// back as the entities and definitions they touched.
#include <algorithm>
#include <unordered_set>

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
  journal.push_back({changes, id, made});
}

std::optional<Database::Changes> Database::changedSince(const Revision& since) const {
  const Impl& db = *impl_;
  if (since.drawing != db.serial || since.changes < db.journalFrom || since.changes > db.changes) return std::nullopt;
  Changes out;
  std::unordered_set<std::uint32_t> made, seen;
  auto first = db.journal.end();
  while (first != db.journal.begin() && std::prev(first)->change > since.changes) --first;
  for (auto it = first; it != db.journal.end(); ++it)
    if (it->made) made.insert(it->id);
  const auto kindOf = [&](std::uint32_t id) { return sectionKind(db.sections[db.records[id].section].name); };
  for (auto it = first; it != db.journal.end(); ++it) {
    std::uint32_t id = it->id;
    const Record& r = db.records[id];
    if ((r.flags & Record::kStructure) != 0) continue;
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
        continue;
      } else {
        continue;
      }
    }
    if ((db.records[id].flags & Record::kGraphical) != 0) {
      if (seen.insert(id).second) out.entities.push_back(db.nameOf(id));
      continue;
    }
    if (kind == SectionKind::tables) {
      // A new entry other than a layer is named by nothing drawn yet.
      if (!made.contains(id) || db.type(id) == "LAYER") out.definitions = true;
    } else if (kind == SectionKind::blocks) {
      // What a new block holds changes nothing that was drawn before it.
      bool newBlock = false;
      if (made.contains(id)) {
        const auto& body = db.sections[r.section].body;
        for (std::uint32_t p = std::min<std::uint32_t>(r.position + 1, static_cast<std::uint32_t>(body.size())); p > 0; --p) {
          if (db.type(body[p - 1]) != "BLOCK") continue;
          newBlock = made.contains(body[p - 1]);
          break;
        }
      }
      if (!newBlock) out.definitions = true;
    }
  }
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
