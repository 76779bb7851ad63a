/*
 * Gathers what belongs to a record by a breadth-first walk. The first pass reads the record's own
 * tags; the loop after it reads the tags of each object found and appends to the list it is
 * walking. All candidates go through one filter, take, and where ownership has to be proved it is
 * read from the child's own 330 tag.
 */
#include "cadhost/db/edit/owned.h"

#include <algorithm>

#include "cadhost/dxf/numbers.h"
#include "cadhost/db/edit/tag_tools.h"

namespace cadhost {

namespace {

// A child without an owner tag, or with an unreadable one, is not owned: an empty optional never
// equals a handle.
bool ownedBy(const Database::Impl& db, std::uint32_t child, std::uint64_t owner) {
  const auto t = db.recordTags(child);
  const auto at = ownerTag(t);
  return at && parseHandle(t[*at].value()) == owner;
}

} // namespace

std::vector<std::uint32_t> ownedObjects(const Database::Impl& db, std::uint32_t id, bool hardOwned) {
  std::vector<std::uint32_t> out;
  const auto all = db.recordTags(id);
  if (std::none_of(all.begin(), all.end(), [](const Tag& tag) { return tag.code == 102 || (tag.code >= 350 && tag.code <= 369); }))
    return out;
  const auto take = [&](std::optional<std::uint32_t> child, std::uint64_t owner, bool mustBeOwner) {
    if (!child || *child == id || !inSection(db, *child, SectionKind::objects)) return;
    if (mustBeOwner && !ownedBy(db, *child, owner)) return;
    // This check also ends the walk below: if A names B and B names A, neither is queued again.
    if (std::find(out.begin(), out.end(), *child) == out.end()) out.push_back(*child);
  };
  const Record& root = db.records[id];
  const bool rootIsObject = inSection(db, id, SectionKind::objects);
  {
    const auto t = db.recordTags(id);
    if (const auto dict = extensionDictionaryOf(t)) take(recordOfHandle(db, *dict), root.handle, false);
    const auto inside = insideGroups(t);
    for (std::size_t i = 1; i < t.size(); ++i) {
      if (inside[i] || t[i].code == 1001) {
        if (t[i].code == 1001) break;
        continue;
      }
      const bool hard = t[i].code >= 360 && t[i].code <= 369;
      // A 360 in an entity is taken only with hardOwned and without an owner check; a 350 there is
      // passed over.
      const bool soft = t[i].code >= 350 && t[i].code <= 359;
      // An entity owns through 360 only what it names itself (an image's reactor); an object
      // owns the entries whose owner it is.
      if ((hard && (hardOwned || rootIsObject)) || (soft && rootIsObject))
        take(referenced(db, t[i]), root.handle, rootIsObject);
    }
  }
  // Goes by index because take may grow the vector and so invalidate iterators.
  for (std::size_t k = 0; k < out.size(); ++k) {
    const std::uint32_t object = out[k];
    const auto t = db.recordTags(object);
    const std::uint64_t handle = db.records[object].handle;
    if (const auto dict = extensionDictionaryOf(t)) take(recordOfHandle(db, *dict), handle, false);
    const auto inside = insideGroups(t);
    for (std::size_t i = 1; i < t.size(); ++i) {
      if (t[i].code == 1001) break;
      if (inside[i] || t[i].code < 350 || t[i].code > 369) continue;
      take(referenced(db, t[i]), handle, true);
    }
  }
  return out;
}

} // namespace cadhost
