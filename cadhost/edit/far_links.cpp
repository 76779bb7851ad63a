// The index of far links: GROUP members, SORTENTSTABLE entries and 1005 handles, by the handle
// they name. Entries are only added: one left behind by a change names a link that is gone.
#include <algorithm>

#include "cadhost/dxf/numbers.h"
#include "cadhost/edit/edit_state.h"
#include "cadhost/edit/tag_tools.h"

namespace cadhost {

EditState& editState(Database::Impl& db) {
  if (!db.editing) db.editing = std::make_shared<EditState>();
  return *db.editing;
}

namespace {

// 340 and 331 count only in these two types, as other records use the same codes for other
// references; 1005 is an extended-data handle in any record.
bool isFarCode(std::string_view type, int code) {
  if (code == 1005) return true;
  if (code == 340) return type == "GROUP";
  if (code == 331) return type == "SORTENTSTABLE";
  return false;
}

template <typename Visit>
void forFarTags(const Database::Impl& db, std::uint32_t id, Visit visit) {
  const auto t = db.recordTags(id);
  const std::string_view type = db.type(id);
  const bool objectLinks = type == "GROUP" || type == "SORTENTSTABLE";
  for (std::size_t i = 1; i < t.size(); ++i) {
    const int code = t[i].code;
    if (code != 1005 && !(objectLinks && isFarCode(type, code))) continue;
    if (const auto h = parseHandle(t[i].value())) visit(i, *h);
  }
}

// Adds without looking for an equal entry, so indexing a record again repeats its links;
// farReferrers leaves the repeats out.
void addLinks(Database::Impl& db, FarLinks& far, std::uint32_t id) {
  const auto t = db.recordTags(id);
  forFarTags(db, id, [&](std::size_t i, std::uint64_t h) { far.byTarget.emplace(h, FarLink{id, static_cast<int>(t[i].code)}); });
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
  // Before the index is built there is nothing to update: the first walk reads the tags as they
  // are by then.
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

// Returns a copy, so a caller can add links while it goes through the result without upsetting the
// map's iterators. A link may name a reference since removed from its record, so callers must look
// for it in the tags again.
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

} // namespace cadhost
