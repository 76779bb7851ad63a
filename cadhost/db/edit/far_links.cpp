// The index of far links: references to an object from records that the object itself does not
// name, by the handle they name. Entries are only added: one left behind by a change names a
// link that is gone, and whoever follows it finds nothing to do.
#include <algorithm>

#include "cadhost/dxf/numbers.h"
#include "cadhost/db/edit/edit_state.h"
#include "cadhost/db/edit/tag_tools.h"

namespace cadhost {

EditState& editState(Database::Impl& db) {
  if (!db.editing) db.editing = std::make_shared<EditState>();
  return *db.editing;
}

namespace {

// Hands each far link of a record to visit(index, handle, kind). An entity's owner (its space's
// block record) and what sits in its extension-dictionary group are no far links: the one is
// never erased with an entity, the other is erased with it.
template <typename Visit>
void forFarTags(const Database::Impl& db, std::uint32_t id, Visit visit) {
  const auto t = db.recordTags(id);
  const std::string_view type = db.type(id);
  const bool object = inSection(db, id, SectionKind::objects);
  const auto owner = ownerTag(t);
  std::string_view group;
  bool xdata = false;
  for (std::size_t i = 1; i < t.size(); ++i) {
    const int code = t[i].code;
    if (code == 1001) xdata = true;
    if (code == 1005) {
      if (const auto h = parseHandle(t[i].value())) visit(i, *h, LinkKind::xdata);
      continue;
    }
    if (xdata) continue;
    if (code == 102) {
      const std::string_view v = trimBlanks(t[i].value());
      group = !v.empty() && v.front() == '{' ? v : std::string_view{};
      continue;
    }
    if (!isHandleReferenceCode(code)) continue;
    LinkKind kind = LinkKind::pointer;
    if (!group.empty()) {
      if (group == "{ACAD_REACTORS" && code == 330) kind = LinkKind::reactor;
      else if (group == "{BLKREFS" && code == 331) kind = LinkKind::blockRef;
      else continue;
    } else if (owner && i == *owner) {
      if (!object) continue;
      kind = LinkKind::owner;
    } else if (code == 340 && type == "GROUP") {
      kind = LinkKind::member;
    } else if (code == 331 && type == "SORTENTSTABLE") {
      kind = LinkKind::sortEntry;
    }
    if (const auto h = parseHandle(t[i].value())) visit(i, *h, kind);
  }
}

void addLinks(Database::Impl& db, FarLinks& far, std::uint32_t id) {
  forFarTags(db, id, [&](std::size_t, std::uint64_t h, LinkKind kind) { far.byTarget.emplace(h, FarLink{id, kind}); });
}

} // namespace

FarLinks& farLinks(Database::Impl& db) {
  FarLinks& far = editState(db).far;
  if (far.built) return far;
  for (std::uint32_t id = 0; id < db.records.size(); ++id) {
    const Record& r = db.records[id];
    if (r.erased() || (r.flags & Record::kStructure) != 0) continue;
    addLinks(db, far, id);
  }
  far.built = true;
  return far;
}

void relinkFar(Database::Impl& db, std::uint32_t id) {
  if (!db.editing || !db.editing->far.built) return;
  addLinks(db, db.editing->far, id);
}

void addFarLink(Database::Impl& db, std::uint64_t handle, const FarLink& link) {
  if (!db.editing || !db.editing->far.built) return;
  db.editing->far.byTarget.emplace(handle, link);
}

void forgetFarLinks(Database::Impl& db) {
  if (db.editing) db.editing->far = FarLinks{};
}

std::vector<FarLink> farReferrers(Database::Impl& db, std::uint64_t handle) {
  std::vector<FarLink> out;
  const auto [from, to] = farLinks(db).byTarget.equal_range(handle);
  for (auto it = from; it != to; ++it) {
    const FarLink& link = it->second;
    if (db.records[link.record].erased() || std::find(out.begin(), out.end(), link) != out.end()) continue;
    out.push_back(link);
  }
  return out;
}

std::vector<std::size_t> farTagsNaming(const Database::Impl& db, std::uint32_t id, std::uint64_t handle, LinkKind kind) {
  std::vector<std::size_t> out;
  forFarTags(db, id, [&](std::size_t i, std::uint64_t h, LinkKind k) {
    if (h == handle && k == kind) out.push_back(i);
  });
  return out;
}

} // namespace cadhost
