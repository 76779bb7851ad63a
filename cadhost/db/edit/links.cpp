#include "cadhost/db/edit/links.h"

#include <vector>

#include "cadhost/dxf/numbers.h"
#include "cadhost/db/edit/edit_state.h"
#include "cadhost/db/edit/tag_tools.h"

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
  for (std::size_t pass = 0; pass < 2; ++pass) {
    const std::size_t from = pass == 0 ? start : first;
    const std::size_t to = pass == 0 ? last : start;
    for (std::size_t i = from; i < to; ++i) {
      if (!wanted(t[i].code)) continue;
      if (parseHandle(t[i].value()) == handle) {
        cursor = i;
        return i;
      }
    }
  }
  return std::nullopt;
}

bool isReferenceCode(int code) { return isHandleReferenceCode(code) || code == 1005; }
bool isGroupMemberCode(int code) { return code == 340; }
bool isBlockRefCode(int code) { return code == 331; }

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
      --i;
    }
  }
  return found;
}

namespace {

// Takes out entry i of a list whose length stands in a count before it (a FIELDLIST's 90).
void dropCountedEntry(Database::Impl& db, std::uint32_t id, std::size_t i, int countCode) {
  const auto t = db.recordTags(id);
  std::size_t count = i;
  while (count > 1 && t[count - 1].code == t[i].code) --count;
  --count;
  if (t[count].code == countCode) {
    const auto n = parseInteger(t[count].value()).value_or(1);
    db.setTag(id, count, db.makeTag(countCode, std::to_string(n > 0 ? n - 1 : 0)));
  }
  db.dropTag(id, i);
}

// A pointer of any other kind to what is gone: an entity loses it, a dictionary loses the
// entry (and its name), a list loses the entry, an object keeps the place with a null handle,
// which is how its application reads a link that is no more.
void dropPointer(Database::Impl& db, std::uint32_t id, std::size_t i, std::uint64_t handle) {
  const std::string_view type = db.type(id);
  const int code = db.recordTags(id)[i].code;
  if (type == "HATCH" && code == 330) {
    dropHatchSource(db, id, handle);
  } else if (type == "DICTIONARY" && (code == 350 || code == 360)) {
    db.dropTag(id, i);
    if (i > 1 && db.recordTags(id)[i - 1].code == 3) db.dropTag(id, i - 1);
  } else if (type == "FIELDLIST") {
    dropCountedEntry(db, id, i, 90);
  } else if ((db.records[id].flags & Record::kGraphical) != 0 || inSection(db, id, SectionKind::blocks) ||
             inSection(db, id, SectionKind::entities)) {
    db.dropTag(id, i);
  } else {
    db.setTag(id, i, db.makeTag(code, "0"));
  }
}

} // namespace

std::vector<std::uint32_t> unlinkFar(Database::Impl& db, std::uint64_t handle, std::optional<std::uint64_t> standIn) {
  std::vector<std::uint32_t> left;
  const auto pointTo = [&](std::uint32_t id, std::size_t i, const FarLink& link) {
    db.setTag(id, i, db.makeTag(db.recordTags(id)[i].code, formatHandle(*standIn)));
    addFarLink(db, *standIn, link);
  };
  for (const FarLink& link : farReferrers(db, handle)) {
    const std::uint32_t id = link.record;
    const std::size_t size = db.recordTags(id).size();
    switch (link.kind) {
    case LinkKind::member:
      if (const auto at = findReference(db, id, 1, size, handle, isGroupMemberCode)) {
        if (standIn) {
          pointTo(id, *at, link);
        } else {
          db.dropTag(id, *at);
          if (!findTag(db.recordTags(id), 340)) left.push_back(id);
        }
      }
      break;
    case LinkKind::sortEntry:
      db.dropSortEntryLater(id, handle);
      break;
    case LinkKind::blockRef:
      // A long list of inserts loses them in its order: found from where the last one was.
      if (const auto at = findReference(db, id, 1, size, handle, isBlockRefCode)) {
        if (standIn) pointTo(id, *at, link);
        else db.dropTag(id, *at);
      }
      break;
    case LinkKind::reactor:
      if (standIn && !hasReactor(db, id, *standIn)) {
        const auto at = farTagsNaming(db, id, handle, link.kind);
        for (const std::size_t i : at) pointTo(id, i, link);
      } else {
        while (removeReactor(db, id, handle)) {}
      }
      break;
    case LinkKind::xdata:
      // Without a stand-in a 1005 handle is kept as it is: its application says what it means.
      if (standIn)
        for (const std::size_t i : farTagsNaming(db, id, handle, link.kind)) pointTo(id, i, link);
      break;
    case LinkKind::owner:
      // An object that names it as its owner goes with it, or goes over to its stand-in.
      if (standIn) {
        for (const std::size_t i : farTagsNaming(db, id, handle, link.kind)) pointTo(id, i, link);
      } else if (!farTagsNaming(db, id, handle, link.kind).empty()) {
        left.push_back(id);
      }
      break;
    case LinkKind::pointer: {
      const auto at = farTagsNaming(db, id, handle, link.kind);
      // From the back: a dropped tag moves those after it.
      for (auto i = at.rbegin(); i != at.rend(); ++i) {
        if (standIn) pointTo(id, *i, link);
        else dropPointer(db, id, *i, handle);
      }
      break;
    }
    }
  }
  return left;
}

void dropHatchSource(Database::Impl& db, std::uint32_t hatch, std::uint64_t boundary) {
  const auto inside = insideGroups(db.recordTags(hatch));
  const auto owner = ownerTag(db.recordTags(hatch));
  for (std::size_t i = 1; i < db.recordTags(hatch).size(); ++i) {
    const Tag& tag = db.recordTags(hatch)[i];
    if (tag.code != 330 || inside[i] || (owner && i == *owner)) continue;
    if (parseHandle(tag.value()) != boundary) continue;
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
