// ERASE's work in the database: an object goes with what it owns and leaves no reference to it
// behind. Where a copy stands in for it (a copy made at its place), what named it names the copy.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "cadhost/db/database_impl.h"
#include "cadhost/db/undo_journal.h"
#include "cadhost/dxf/numbers.h"
#include "cadhost/db/edit/edit_access.h"
#include "cadhost/db/edit/edit_state.h"
#include "cadhost/db/edit/links.h"
#include "cadhost/db/edit/owned.h"
#include "cadhost/db/edit/tag_tools.h"

namespace cadhost {

namespace {

// The stand-in of an original, if it is still there; the entry is used up either way.
std::optional<std::uint32_t> takeStandIn(Database::Impl& db, std::uint32_t id) {
  if (!db.editing) return std::nullopt;
  auto& standIns = db.editing->standIns;
  const auto found = standIns.find(id);
  if (found == standIns.end()) return std::nullopt;
  const std::uint32_t copy = found->second;
  standIns.erase(found);
  if (standIns.empty()) standIns = {}; // gives the buckets back
  if (db.records[copy].erased() || (db.records[copy].flags & Record::kHasHandle) == 0) return std::nullopt;
  return copy;
}

// The objects that list the erased one among their reactors learn that it is gone, or that its
// stand-in takes its place.
void unlinkReactors(Database::Impl& db, std::uint32_t id, std::optional<std::uint32_t> standIn) {
  const std::uint64_t handle = db.records[id].handle;
  const auto t = db.recordTags(id);
  const auto inside = insideGroups(t);
  const auto owner = ownerTag(t);
  // What it depends on: they list it as a reactor.
  for (std::size_t i = 1; i < t.size(); ++i) {
    if (t[i].code == 1001) break;
    if (inside[i] || !isHandleReferenceCode(t[i].code) || (owner && i == *owner)) continue;
    const auto target = referenced(db, t[i]);
    if (target && *target != id && mayListEntityReactors(db, *target)) removeReactor(db, *target, handle);
  }
  // What depends on it: it lists them as its reactors, and they name it.
  for (const std::uint64_t reactor : reactorsOf(db.recordTags(id))) {
    const auto other = recordOfHandle(db, reactor);
    if (!other || *other == id) continue;
    const std::string_view type = db.type(*other);
    if (type == "GROUP") continue; // a far link, see unlinkFar
    if (standIn) {
      if (redirectReferences(db, *other, handle, db.records[*standIn].handle) > 0 &&
          !hasReactor(db, *standIn, reactor))
        addReactors(db, *standIn, std::span<const std::uint64_t>(&reactor, 1));
    } else if (type == "HATCH") {
      dropHatchSource(db, *other, handle);
    }
  }
}

// An erased IMAGEDEF_REACTOR leaves the list of its image's IMAGEDEF.
void unlinkImageReactor(Database::Impl& db, std::uint32_t reactor) {
  const auto t = db.recordTags(reactor);
  const auto owner = ownerTag(t);
  if (!owner) return;
  const auto image = parseHandle(t[*owner].value());
  const auto found = image ? db.byHandle.find(*image) : std::nullopt;
  if (!found) return;
  if (const auto def = EditAccess{db}.imageDefOf(*found))
    removeReactor(db, *def, db.records[reactor].handle);
}

// An object erased on its own leaves the dictionary that holds it as an entry (its name, 3,
// and its handle, 350 or 360).
void leaveOwnerDictionary(Database::Impl& db, std::uint32_t id) {
  const auto t = db.recordTags(id);
  const auto owner = ownerTag(t);
  if (!owner) return;
  const auto dict = referenced(db, t[*owner]);
  if (!dict || db.type(*dict) != "DICTIONARY") return;
  const auto d = db.recordTags(*dict);
  for (std::size_t i = 1; i < d.size(); ++i) {
    if ((d[i].code != 350 && d[i].code != 360) || parseHandle(d[i].value()) != db.records[id].handle) continue;
    db.dropTag(*dict, i);
    if (i > 1 && db.recordTags(*dict)[i - 1].code == 3) db.dropTag(*dict, i - 1);
    return;
  }
}

// What a stand-in does with the objects its original owned: those it names itself (a
// SECTIONOBJECT's settings, which a copy in place shares) stay and become its own; the others
// have their copies among the stand-in's objects, in the same order, and those copies take
// their place in what named them.
struct OwnedStandIns {
  std::unordered_set<std::uint32_t> shared;
  std::unordered_map<std::uint32_t, std::uint32_t> copies;
};

OwnedStandIns standInsOfOwned(Database::Impl& db, std::uint32_t id, std::optional<std::uint32_t> standIn) {
  OwnedStandIns out;
  if (!standIn) return out;
  const std::vector<std::uint32_t> mine = ownedObjects(db, id, true);
  if (mine.empty()) return out;
  const std::vector<std::uint32_t> theirs = ownedObjects(db, *standIn, true);
  for (const std::uint32_t object : mine)
    if (std::find(theirs.begin(), theirs.end(), object) != theirs.end()) {
      out.shared.insert(object);
      const auto t = db.recordTags(object);
      if (const auto owner = ownerTag(t); owner && parseHandle(t[*owner].value()) == db.records[id].handle)
        db.setTag(object, *owner, db.makeTag(330, formatHandle(db.records[*standIn].handle)));
    }
  if (mine.size() != theirs.size()) return out;
  for (std::size_t k = 0; k < mine.size(); ++k)
    if (!out.shared.contains(mine[k]) && db.type(mine[k]) == db.type(theirs[k])) out.copies[mine[k]] = theirs[k];
  return out;
}

// Erased records at the end of a section's body leave it, so that the last entity is found
// at once however many were made and erased before.
void trimBody(Database::Impl& db, std::uint32_t section) {
  auto& body = db.sections[section].body;
  std::size_t kept = body.size();
  while (kept > 0 && db.records[body[kept - 1]].erased()) --kept;
  journalBody(db, section, static_cast<std::uint32_t>(kept));
  body.resize(kept);
}

} // namespace

bool Database::erase(const EntityName& name) {
  Impl& db = *impl_;
  const auto id = db.idOf(name);
  if (!id) return false;
  const Record& r = db.records[*id];
  const bool object = inSection(db, *id, SectionKind::objects);
  if ((r.flags & Record::kGraphical) == 0 && !object) return false;
  const std::optional<std::uint32_t> standIn = takeStandIn(db, *id);

  std::vector<std::uint32_t> gone{*id};
  for (const std::uint32_t sub : db.followers(*id)) gone.push_back(sub);
  for (std::size_t k = 0, n = gone.size(); k < n; ++k)
    for (const std::uint32_t owned : ownedObjects(db, gone[k], true))
      if (std::find(gone.begin(), gone.end(), owned) == gone.end()) gone.push_back(owned);
  const OwnedStandIns owned = standInsOfOwned(db, *id, standIn);
  std::erase_if(gone, [&](std::uint32_t e) { return owned.shared.contains(e); });

  if (object) leaveOwnerDictionary(db, *id);
  for (const std::uint32_t e : gone) {
    journalRecord(db, e);
    db.records[e].flags |= Record::kErased;
    db.changed(e);
  }
  db.changed();
  std::vector<std::uint32_t> alsoGone;
  for (const std::uint32_t e : gone) {
    if ((db.records[e].flags & Record::kHasHandle) == 0) continue;
    std::optional<std::uint32_t> in = e == *id ? standIn : std::nullopt;
    if (const auto found = owned.copies.find(e); found != owned.copies.end()) in = found->second;
    if (db.type(e) == "IMAGEDEF_REACTOR") unlinkImageReactor(db, e);
    unlinkReactors(db, e, in);
    for (const std::uint32_t other :
         unlinkFar(db, db.records[e].handle, in ? std::optional(db.records[*in].handle) : std::nullopt))
      alsoGone.push_back(other);
  }
  // A group whose last member went goes too (an empty group is what an audit removes), and so
  // does an object that named it as its owner.
  for (const std::uint32_t left : alsoGone)
    if (!db.records[left].erased()) erase(db.nameOf(left));
  trimBody(db, db.records[*id].section);
  // Erased records give their memory back once they hold as much as the live ones.
  EditState& state = editState(db);
  for (const std::uint32_t e : gone) state.erasedTags += db.records[e].count;
  if (state.erasedTags > (1u << 16) && state.erasedTags * 2 > db.tags.size()) {
    db.compact();
    state.erasedTags = 0;
  }
  return true;
}

} // namespace cadhost
