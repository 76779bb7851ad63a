// The index of far links: GROUP members, SORTENTSTABLE entries and 1005 handles, by the handle
// they name. Entries are only added; a lookup checks each against the record as it is now, so
// an entry left behind by a change is passed over.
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

void addLinks(Database::Impl& db, FarLinks& far, std::uint32_t id) {
  forFarTags(db, id, [&](std::size_t, std::uint64_t h) { far.byTarget.emplace(h, id); });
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

void forgetFarLinks(Database::Impl& db) {
  if (db.editing) db.editing->far = FarLinks{};
}

std::vector<std::uint32_t> farReferrers(Database::Impl& db, std::uint64_t handle) {
  std::vector<std::uint32_t> out;
  const auto [from, to] = farLinks(db).byTarget.equal_range(handle);
  for (auto it = from; it != to; ++it) {
    const std::uint32_t id = it->second;
    if (db.records[id].erased() || std::find(out.begin(), out.end(), id) != out.end()) continue;
    bool names = false;
    forFarTags(db, id, [&](std::size_t, std::uint64_t h) { names = names || h == handle; });
    if (names) out.push_back(id);
  }
  return out;
}

} // namespace cadhost
