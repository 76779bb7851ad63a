/*
 * Keeps handle references between records in step when objects are copied, replaced or erased.
 * Reactors and hatch sources are edited in the record the caller names, while unlinkFar asks the
 * far-link index which records refer to a handle and then edits those. findReference and
 * removeReactor share one cursor per record, kept in the editing state; it is only a hint where to
 * start, so a stale one costs time at most in findReference, which covers its whole range.
 * Dropping a tag moves later ones down, so an index taken before a drop needs care.
 */
#include "cadhost/edit/links.h"

#include <vector>

#include "cadhost/dxf/numbers.h"
#include "cadhost/edit/edit_state.h"
#include "cadhost/edit/tag_tools.h"

namespace cadhost {

bool hasReactor(const Database::Impl& db, std::uint32_t id, std::uint64_t handle) {
  for (const std::uint64_t h : reactorsOf(db.recordTags(id)))
    if (h == handle) return true;
  return false;
}

void addReactors(Database::Impl& db, std::uint32_t id, std::span<const std::uint64_t> handles) {
  if (handles.empty()) return;
  const auto t = db.recordTags(id);
  std::vector<Tag> out;
  out.reserve(t.size() + handles.size() + 2);
  std::size_t at = 0;
  if (const auto group = findGroup(t, "{ACAD_REACTORS")) {
    at = group->close;
    out.assign(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(at));
  } else {
    // After the handle, before the owner, as a host writes it.
    at = findTag(t, 5).value_or(0) + 1;
    out.assign(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(at));
    out.push_back(db.makeTag(102, "{ACAD_REACTORS"));
  }
  // at counts the tags copied from the record, so one more means the opening 102 was just added:
  // with the handle at index 1, at is 2 and out holds 3. In a group already there, the closing tag
  // comes with the rest of the record below.
  const bool newGroup = out.size() == at + 1;
  for (const std::uint64_t h : handles) out.push_back(db.makeTag(330, formatHandle(h)));
  if (newGroup) out.push_back(db.makeTag(102, "}"));
  out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(at), t.end());
  db.replaceTags(id, out);
}

namespace {

// Where the last search in a record found what it looked for: the next one starts there, so a
// walk over a long list in its order finds each entry at once.
std::size_t& cursorOf(Database::Impl& db, std::uint32_t id) {
  return editState(db).cursors[id];
}

// The first tag in [first, last) with one of the codes that names handle, searched from the
// record's cursor on and then from first.
std::optional<std::size_t> findReference(Database::Impl& db, std::uint32_t id, std::size_t first, std::size_t last,
                                         std::uint64_t handle, bool (*wanted)(int)) {
  const auto t = db.recordTags(id);
  last = std::min(last, t.size());
  std::size_t& cursor = cursorOf(db, id);
  const std::size_t start = cursor >= first && cursor < last ? cursor : first;
  // With first 1, last 10 and the cursor at 6, the first pass looks at 6 to 9 and the second at 1
  // to 5.
  for (std::size_t pass = 0; pass < 2; ++pass) {
    const std::size_t from = pass == 0 ? start : first;
    const std::size_t to = pass == 0 ? last : start;
    for (std::size_t i = from; i < to; ++i) {
      if (!wanted(t[i].code)) continue;
      if (parseHandle(t[i].value()) == handle) {
        // If the caller drops this tag, the next entry moves to the same index, so a walk in list
        // order finds it on the first try.
        cursor = i;
        return i;
      }
    }
  }
  return std::nullopt;
}

bool isReferenceCode(int code) { return isHandleReferenceCode(code) || code == 1005; }
bool isGroupMemberCode(int code) { return code == 340; }

} // namespace

bool removeReactor(Database::Impl& db, std::uint32_t id, std::uint64_t handle) {
  const auto t = db.recordTags(id);
  std::optional<std::size_t> open;
  for (std::size_t i = 1; i < t.size() && !open; ++i)
    if (t[i].code == 102 && trimBlanks(t[i].value()) == "{ACAD_REACTORS") open = i;
  if (!open) return false;
  // From the cursor to the group's end, then from its start: the group's end is not looked
  // for, so a long list costs nothing when its entries go in order.
  std::size_t& cursor = cursorOf(db, id);
  const std::size_t start = cursor > *open && cursor < t.size() ? cursor : *open + 1;
  const auto search = [&](std::size_t from, std::size_t to) -> std::optional<std::size_t> {
    for (std::size_t i = from; i < to && t[i].code != 102; ++i)
      if (t[i].code == 330 && parseHandle(t[i].value()) == handle) return i;
    return std::nullopt;
  };
  auto at = search(start, t.size());
  if (!at) at = search(*open + 1, start);
  if (!at) return false;
  cursor = *at;
  db.dropTag(id, *at);
  return true;
}

// Returns how many references were found; without a new handle they are dropped instead of
// rewritten.
std::size_t redirectReferences(Database::Impl& db, std::uint32_t id, std::uint64_t from,
                               std::optional<std::uint64_t> to) {
  std::size_t found = 0;
  for (std::size_t i = 1; i < db.recordTags(id).size(); ++i) {
    const Tag& tag = db.recordTags(id)[i];
    if (!isReferenceCode(tag.code) || parseHandle(tag.value()) != from) continue;
    ++found;
    if (to) {
      db.setTag(id, i, db.makeTag(tag.code, formatHandle(*to)));
    } else {
      db.dropTag(id, i);
      // The next tag now has this index and would be skipped without the step back.
      --i;
    }
  }
  return found;
}

// Returns the groups that lost their last member, for the caller to deal with. A link whose
// reference is already gone from its group changes nothing there.
std::vector<std::uint32_t> unlinkFar(Database::Impl& db, std::uint64_t handle, std::optional<std::uint64_t> standIn) {
  std::vector<std::uint32_t> emptied;
  for (const FarLink& link : farReferrers(db, handle)) {
    const std::uint32_t id = link.record;
    const std::size_t size = db.recordTags(id).size();
    if (link.code == 340 && db.type(id) == "GROUP") {
      if (const auto at = findReference(db, id, 1, size, handle, isGroupMemberCode)) {
        if (standIn) {
          db.setTag(id, *at, db.makeTag(340, formatHandle(*standIn)));
          addFarLink(db, *standIn, link);
        } else {
          db.dropTag(id, *at);
          if (!findTag(db.recordTags(id), 340)) emptied.push_back(id);
        }
      }
    } else if (link.code == 331) {
      db.dropSortEntryLater(id, handle);
    } else if (link.code == 1005 && standIn) {
      // Extended-data handles of any record follow the stand-in.
      for (std::size_t i = 1; i < db.recordTags(id).size(); ++i) {
        const Tag& tag = db.recordTags(id)[i];
        if (tag.code == 1005 && parseHandle(tag.value()) == handle)
          db.setTag(id, i, db.makeTag(1005, formatHandle(*standIn)));
      }
      addFarLink(db, *standIn, link);
    }
  }
  return emptied;
}

void dropHatchSource(Database::Impl& db, std::uint32_t hatch, std::uint64_t boundary) {
  // Worked out once for the tags as they are now; that is enough, because the function returns
  // after its first drop.
  const auto inside = insideGroups(db.recordTags(hatch));
  const auto owner = ownerTag(db.recordTags(hatch));
  for (std::size_t i = 1; i < db.recordTags(hatch).size(); ++i) {
    const Tag& tag = db.recordTags(hatch)[i];
    if (tag.code != 330 || inside[i] || (owner && i == *owner)) continue;
    if (parseHandle(tag.value()) != boundary) continue;
    // Steps back over the run of 330 tags to the one before it, which holds their count: with 97
    // at index 10 and sources at 11 and 12, dropping 12 ends at 10 and turns a count of 2 into 1.
    // Readers take as many sources as 97 says, so both must change together.
    std::size_t count = i;
    while (count > 1 && db.recordTags(hatch)[count - 1].code == 330) --count;
    --count;
    if (db.recordTags(hatch)[count].code == 97) {
      const auto n = parseInteger(db.recordTags(hatch)[count].value()).value_or(1);
      db.setTag(hatch, count, db.makeTag(97, std::to_string(n > 0 ? n - 1 : 0)));
    }
    db.dropTag(hatch, i);
    return;
  }
}

} // namespace cadhost
